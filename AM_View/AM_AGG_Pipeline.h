// The AGG objects of one window drawing context, private to it: the
// rendering buffer over its pixels with a blender of the context's own byte
// rule, the renderers, the vertex list with its stroke, the rasteriser and
// scanlines, and the FreeType font engine with its glyph cache.
#pragma once

#include "AM_Files/AM_FileView.h"
#include "AM_View/AM_AGG_Context.h"

#include <agg_conv_contour.h>
#include <agg_conv_curve.h>
#include <agg_conv_stroke.h>
#include <agg_font_cache_manager.h>
#include <agg_font_freetype.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_primitives.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_bin.h>
#include <agg_scanline_u.h>

#include <map>
#include <memory>
#include <set>
#include <string>

// How far from the buffer pixel positions are held (±2^28, beyond every
// buffer: no context has more pixels), so that a shape or blit far outside
// still draws nothing and the sums formed from its ends stay within int.
constexpr int kFarPixels = 1 << 28;

// The blend of a colour c of alpha a at coverage k into a pixel: with
// α = a × (k + 1) / 256, each colour byte d becomes d + (c - d) × α / 256
// and the alpha byte A becomes A + α - A × α / 255 (rounded as (α A + 255)
// >> 8). A fully covering opaque colour is copied (by the pixel format).
// AGG's own blenders round differently; the drawing tests pin these bytes.
struct AM_AggBlender : agg::conv_rgba_pre<agg::rgba8, agg::order_bgra>
{
    using color_type = agg::rgba8;
    using order_type = agg::order_bgra;
    using value_type = color_type::value_type;

    static AGG_INLINE void blend_pix(value_type* p, value_type cr, value_type cg, value_type cb,
                                     value_type alpha, agg::cover_type cover)
    {
        blend(p, cr, cg, cb, (unsigned(alpha) * (unsigned(cover) + 1)) >> 8);
    }
    static AGG_INLINE void blend_pix(value_type* p, value_type cr, value_type cg, value_type cb,
                                     value_type alpha)
    {
        blend(p, cr, cg, cb, alpha);
    }
    static AGG_INLINE void blend(value_type* p, unsigned cr, unsigned cg, unsigned cb, unsigned a)
    {
        const auto mix = [a](unsigned d, unsigned c)
        { return static_cast<value_type>((int(d) * 256 + (int(c) - int(d)) * int(a)) >> 8); };
        p[order_type::R] = mix(p[order_type::R], cr);
        p[order_type::G] = mix(p[order_type::G], cg);
        p[order_type::B] = mix(p[order_type::B], cb);
        const unsigned alphaByte = p[order_type::A];
        p[order_type::A] = static_cast<value_type>(a + alphaByte - ((a * alphaByte + 255) >> 8));
    }
};

// The bytes of the font files an engine was given, by path. Its faces read
// their glyphs from these bytes for as long as it lives, never from the
// files, which other programs may cut short or rewrite meanwhile.
using AM_AggFontFiles = std::map<std::string, std::shared_ptr<const AM_FileView::Buffer::Impl>>;

struct AM_AGG_Context::Pipeline
{
    using PixelFormat = agg::pixfmt_alpha_blend_rgba<AM_AggBlender, agg::rendering_buffer>;
    using BaseRenderer = agg::renderer_base<PixelFormat>;
    using FontEngine = agg::font_engine_freetype_int32;
    using FontCache = agg::font_cache_manager<FontEngine>;
    using Curves = agg::conv_curve<FontCache::path_adaptor_type>;

    Pipeline()
        : pixels(buffer), base(pixels), solid(base), primitives(base), binary(base), stroke(path),
          engine(32), cache(std::make_unique<FontCache>(engine, kCachedFaces)),
          curves(cache->path_adaptor()), contour(curves)
    {
    }

    // The glyph cache keeps the glyphs of kCachedFaces faces and sizes; one
    // more would make it drop its oldest by copying its table over itself
    // with memcpy, whose result is undefined. Before the engine's settings
    // name one more face, the cache is replaced by an empty one. Called
    // once the engine holds the settings the next glyphs are read with.
    void keepCacheBounded();

    agg::rendering_buffer buffer;
    PixelFormat pixels;
    BaseRenderer base;
    agg::renderer_scanline_aa_solid<BaseRenderer> solid;
    agg::renderer_primitives<BaseRenderer> primitives;
    agg::renderer_scanline_bin_solid<BaseRenderer> binary;
    agg::path_storage path;
    agg::conv_stroke<agg::path_storage> stroke;
    agg::rasterizer_scanline_aa<> rasteriser;
    agg::scanline_u8 lines;
    agg::scanline_u8 text;
    // Before the engine: its faces are done before their bytes go.
    AM_AggFontFiles fontFiles;
    FontEngine engine;
    static constexpr unsigned kCachedFaces = 32;
    std::unique_ptr<FontCache> cache;
    // The engine signatures the cache holds glyphs for.
    std::set<std::string> cachedFaces;
    Curves curves;
    agg::conv_contour<Curves> contour;
};

// The colour AGG renderers are given: each channel trunc(v × 255 + 0.5).
inline agg::rgba8 aggBytes(const double colour[4])
{
    const auto byte = [](double v)
    {
        const double scaled = v * 255.0 + 0.5;
        return static_cast<agg::int8u>(scaled <= 0.0 ? 0 : (scaled >= 255.0 ? 255 : scaled));
    };
    return agg::rgba8(byte(colour[0]), byte(colour[1]), byte(colour[2]), byte(colour[3]));
}

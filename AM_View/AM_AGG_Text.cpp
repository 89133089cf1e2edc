// Text of the window drawing context: the font choice and loading, and
// measuring and drawing through AGG's FreeType font engine, as outlines
// (four times the size, scaled by a quarter) or FreeType's monochrome
// bitmaps.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_AGG_Pipeline.h"
#include "AM_View/AM_Font.h"
#include "AM_View/AM_TextCharacters.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/foundation/AM_math.h"
#include "platform/AM_Environment.h"

#include <agg_gamma_functions.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>

namespace
{

// Debian's DejaVu Sans (fonts-dejavu-core) below a system fonts folder.
constexpr const char* kSystemFallbackFont = "truetype/dejavu/DejaVuSans.ttf";

// Values shared by every context of the process.
float g_lastFontSize = 0.0f;
agg::trans_affine g_glyphTransform;

std::string& fontFolderPath()
{
    static std::string folder;
    return folder;
}

std::vector<std::string> defaultSystemFolders()
{
    std::vector<std::string> folders;
    const char* dataHome = AM_getEnvironment("XDG_DATA_HOME");
    const char* home = AM_getEnvironment("HOME");
    if (dataHome && dataHome[0] == '/')
        folders.push_back(std::string(dataHome) + "/fonts");
    else if (home && home[0] == '/')
        folders.push_back(std::string(home) + "/.local/share/fonts");
    folders.push_back("/usr/local/share/fonts");
    folders.push_back("/usr/share/fonts");
    return folders;
}

std::vector<std::string>& systemFolders()
{
    static std::vector<std::string> folders = defaultSystemFolders();
    return folders;
}

// The glyph of a character, or null when the font has none (FreeType maps
// such characters to its glyph 0, the "missing" box).
template <typename FontCache>
const agg::glyph_cache* glyphOf(FontCache& cache, uint32_t code)
{
    const agg::glyph_cache* glyph = cache.glyph(code);
    return glyph && glyph->glyph_index != 0 ? glyph : nullptr;
}

// Walks the glyphs of the text from the pen (x, y) with kerning: draw(glyph)
// at each pen position, missing() for a character without a glyph; the pen
// ends after the last advance.
template <typename FontCache, typename Draw, typename Missing>
void walkGlyphs(FontCache& cache, const char* text, bool kerning, double& x, double& y, Draw&& draw,
                Missing&& missing)
{
    cache.reset_last_glyph();
    for (const char* p = text; *p;)
    {
        int length = 0;
        const uint32_t code = AM_TextCharacters::next(p, nullptr, &length);
        if (length <= 0)
            break;
        p += length;
        const agg::glyph_cache* glyph = glyphOf(cache, code);
        if (!glyph)
        {
            missing();
            continue;
        }
        if (kerning)
            cache.add_kerning(&x, &y);
        draw(*glyph, x, y);
        x += glyph->advance_x;
        y += glyph->advance_y;
    }
}

bool isFile(const std::string& path)
{
    struct stat status
    {
    };
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// A font file's bytes as they are now, shared by every context that loads
// the file unchanged (same size and time of change); null when it is not a
// regular file with bytes or cannot be read. Thread: any.
std::shared_ptr<const AM_FileView::Buffer::Impl> currentFontBytes(const std::string& path)
{
    struct stat status
    {
    };
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0)
        return nullptr;
    struct Entry
    {
        off_t size = 0;
        timespec changed{};
        std::weak_ptr<const AM_FileView::Buffer::Impl> bytes;
    };
    static std::mutex lock;
    static std::map<std::string, Entry> entries;
    const std::lock_guard<std::mutex> guard(lock);
    Entry& entry = entries[path];
    if (entry.size == status.st_size && entry.changed.tv_sec == status.st_mtim.tv_sec &&
        entry.changed.tv_nsec == status.st_mtim.tv_nsec)
        if (auto bytes = entry.bytes.lock())
            return bytes;
    std::shared_ptr<const AM_FileView::Buffer::Impl> bytes = AM_FileView::mapFile(path);
    if (bytes)
        entry = Entry{status.st_size, status.st_mtim, bytes};
    return bytes;
}

// Loads a font into the engine from the file's bytes in memory. FreeType
// given only the path maps the file and reads glyphs from the mapping for
// as long as the face lives; a file cut short meanwhile (a copy over it, a
// sync tool) then faults at the next glyph not yet cached. The engine keeps
// a face by path, so the bytes it was first given stay with it; a file
// changed since another context read it is read anew.
bool loadFontFile(agg::font_engine_freetype_int32& engine, AM_AggFontFiles& files,
                  const std::string& path, agg::glyph_rendering kind)
{
    std::shared_ptr<const AM_FileView::Buffer::Impl>& held = files[path];
    if (!held)
        held = currentFontBytes(path);
    if (held &&
        engine.load_font(path.c_str(), 0, kind, held->data(), static_cast<long>(held->size())))
        return true;
    // Bytes no face took are not kept: the next try reads the file again.
    files.erase(path);
    return false;
}

} // namespace

float AM_AGG_Context::lastFontSize()
{
    return g_lastFontSize;
}

void AM_AGG_Context::setSystemFontFolders(const std::vector<std::string>& folders)
{
    systemFolders() = folders;
}

std::vector<std::string> AM_AGG_Context::systemFontFolders()
{
    return systemFolders();
}

const std::string& AM_AGG_Context::fontFolder()
{
    return fontFolderPath();
}

void AM_AGG_Context::setFontFolder(const std::string& folder)
{
    if (folder != fontFolderPath())
        fontFolderPath() = folder;
}

void AM_AGG_Context::setTextParameters(float gamma, float weight, float flatness, int flag)
{
    textGamma = gamma;
    textWeight = weight;
    textFlatness = flatness;
    textFlag = flag;
}

void AM_AGG_Context::setFont(AM_Font* newFont)
{
    // The font list is deleted with the last text control and built anew,
    // and a new font may be made where an old one was: the file decides
    // whether the font is the one loaded, and the context keeps its own copy
    // of it, so that a later load never reads a deleted font.
    if (newFont && !newFont->hasNarrowPath())
        newFont->makeNarrowPath();
    if (newFont == font && (newFont ? newFont->getNarrowPath() == fontFile : fontFile.empty()))
        return;
    font = newFont;
    fontFile = newFont ? newFont->getNarrowPath() : std::string();
    fontLoaded = false;
}

void AM_AGG_Context::setFontSize(float size)
{
    fontSize = size;
    g_lastFontSize = size;
}

void AM_AGG_Context::setOutlineText(bool on)
{
    outlineText = on;
    if (on != fontLoadedOutline)
        loadFont();
}

bool AM_AGG_Context::loadFont()
{
    ++loads;
    fontLoadedOutline = outlineText;
    const agg::glyph_rendering kind =
        outlineText ? agg::glyph_ren_outline : agg::glyph_ren_native_mono;
    std::string defaultFont;
    for (const std::string& folder : systemFolders())
    {
        const std::string candidate = folder + "/l_10646.ttf";
        if (isFile(candidate) && loadFontFile(agg->engine, agg->fontFiles, candidate, kind))
        {
            defaultFont = candidate;
            break;
        }
    }
    if (defaultFont.empty())
    {
        // Without a font folder there is no fallback: a bare "Vera.ttf"
        // would be looked up in whatever the working folder is.
        if (!fontFolderPath().empty())
            defaultFont = fontFolderPath() + "/Vera.ttf";
        AM_STD::log("using VERA!");
    }
    const std::string& file = fontFile.empty() ? defaultFont : fontFile;
    fontLoaded = !file.empty() && loadFontFile(agg->engine, agg->fontFiles, file, kind);
    if (fontLoaded)
        return true;
    // Without the data folder's fonts (an installation without its data
    // folder) the system's DejaVu Sans still draws the editor's messages.
    for (const std::string& folder : systemFolders())
    {
        const std::string candidate = folder + "/" + kSystemFallbackFont;
        if (isFile(candidate) && loadFontFile(agg->engine, agg->fontFiles, candidate, kind))
        {
            AM_STD::log("no font at '%s': using %s", file.c_str(), candidate.c_str());
            fontLoaded = true;
            break;
        }
    }
    return fontLoaded;
}

bool AM_AGG_Context::prepareText(bool forDrawing)
{
    agg->engine.flip_y(true);
    const double size = g_lastFontSize * (outlineText ? 4.0 : 1.0);
    g_glyphTransform = outlineText ? agg::trans_affine_scaling(0.25) : agg::trans_affine();
    agg->engine.transform(g_glyphTransform);
    if (forDrawing)
    {
        textGamma = 1.3f;
        textWeight = 0.9f;
    }
    textFlatness = 0.1f;
    agg->curves.approximation_scale(textFlatness);
    if (forDrawing)
    {
        agg->contour.width(size * textWeight * 0.01);
        agg->contour.auto_detect_orientation(false);
    }
    if (!fontLoaded)
        loadFont();
    if (!fontLoaded)
        return false;
    agg->engine.hinting(hinting != 0);
    const double pixels = forDrawing ? std::trunc(size * scale) : size * scale;
    agg->engine.height(pixels);
    agg->engine.width(pixels);
    if (forDrawing)
        agg->engine.gamma(agg::gamma_power(textGamma));
    agg->keepCacheBounded();
    // The engine sizes faces in whole pixels and FreeType makes a size of
    // none one pixel: a text without a size would leave specks.
    return pixels >= 1.0;
}

void AM_AGG_Context::Pipeline::keepCacheBounded()
{
    const char* signature = engine.font_signature();
    if (!signature || cachedFaces.count(signature) > 0)
        return;
    if (cachedFaces.size() >= kCachedFaces)
    {
        cache = std::make_unique<FontCache>(engine, kCachedFaces);
        curves.attach(cache->path_adaptor());
        cachedFaces.clear();
    }
    cachedFaces.emplace(signature);
}

double AM_AGG_Context::fontEngineHeight() const
{
    return agg->engine.height();
}

float AM_AGG_Context::measure(const char* text)
{
    double x = 0.0;
    double y = 0.0;
    walkGlyphs(
        *agg->cache, text, kerning != 0, x, y, [](const agg::glyph_cache&, double, double) {},
        [] {});
    return static_cast<float>(x);
}

void AM_AGG_Context::drawGlyph(const agg::glyph_cache& glyph, double x, double y)
{
    // A glyph wholly outside the clip draws nothing. Leaving it out also
    // keeps a pen far off the target (the centre of a very wide cell) out of
    // AGG's integer pixel positions, which it would overflow.
    const agg::rect_i& b = glyph.bounds;
    const double reach =
        1.0 + std::max({std::abs(b.x1), std::abs(b.x2), std::abs(b.y1), std::abs(b.y2)});
    const auto& base = agg->base;
    if (x + reach < base.xmin() || x - reach > base.xmax() || y + reach < base.ymin() ||
        y - reach > base.ymax())
        return;
    agg->cache->init_embedded_adaptors(&glyph, x, y);
    // A bitmap glyph without ink (a space) has nothing to draw; its empty
    // scanline storage would not even read back its own bounds.
    const bool ink = glyph.bounds.x1 <= glyph.bounds.x2 && glyph.bounds.y1 <= glyph.bounds.y2;
    switch (ink ? glyph.data_type : agg::glyph_data_invalid)
    {
        case agg::glyph_data_mono:
            agg::render_scanlines(agg->cache->mono_adaptor(), agg->cache->mono_scanline(),
                                  agg->binary);
            break;
        case agg::glyph_data_gray8:
            agg::render_scanlines(agg->cache->gray8_adaptor(), agg->cache->gray8_scanline(),
                                  agg->solid);
            break;
        case agg::glyph_data_outline:
            agg->rasteriser.reset();
            if (std::fabs(textWeight) <= 0.01f)
                agg->rasteriser.add_path(agg->curves);
            else
                agg->rasteriser.add_path(agg->contour);
            agg::render_scanlines(agg->rasteriser, agg->text, agg->solid);
            break;
        default:
            break;
    }
}

float AM_AGG_Context::textWidth(const char* text)
{
    if (!text)
        return 0.0f;
    return prepareText(false) ? measure(text) : 0.0f;
}

AM_Point AM_AGG_Context::textPen(const char* text, const AM_Rect& r, int align, int verticalCentre)
{
    const float tw = prepareText(true) ? measure(text ? text : "") / scale : 0.0f;
    const AM_Rect at = placed(r);
    const float rx = at.x - targetRect.x;
    const float ry = at.y - targetRect.y;
    float x = rx;
    if (align == 1)
        x = (r.w - std::trunc(tw)) * 0.5f + rx;
    else if (align == 2)
        x = rx + r.w - std::trunc(tw);
    // The line is taken as one font size above its baseline: "top" (0) puts
    // that at the rectangle's top, "bottom" (2) at its foot, and any other
    // non-zero value centres it.
    constexpr int kBottom = 2;
    float y = ry + g_lastFontSize;
    if (verticalCentre == kBottom)
        y = ry + r.h;
    else if (verticalCentre != 0)
        y = (r.h + g_lastFontSize) * 0.5f + ry;
    return {static_cast<float>(AM_math::saturatedInt(scale * x)),
            static_cast<float>(AM_math::saturatedInt(scale * y))};
}

void AM_AGG_Context::drawText(const char* text, const AM_Rect& r, int align, int verticalCentre)
{
    if (!text || !pixels)
        return;
    const AM_Rect at = placed(r);
    const AM_Rect moved = {at.x - targetRect.x, at.y - targetRect.y, r.w, r.h};
    if (!(moved.x + moved.w >= clip.x && clip.x + clip.w >= moved.x &&
          moved.y + moved.h >= clip.y && clip.y + clip.h >= moved.y))
        return;
    setRendererClip(clip);
    const agg::rgba8 colour = aggBytes(aggColour);
    agg->solid.color(colour);
    agg->binary.color(colour);
    prepareText(true);
    const std::string cut = truncateText(text, r.w * scale);
    if (!fontLoaded)
    {
        AM_STD::log("No load font, arrrgh!");
        agg->rasteriser.gamma(agg::gamma_power(1.0));
        return;
    }
    // The pen prepares the engine at the drawing size again (truncateText
    // measured at the untruncated one).
    const AM_Point pen = textPen(cut.c_str(), r, align, verticalCentre);
    double x = pen.x;
    double y = pen.y;
    if (agg->engine.height() >= 1.0)
        walkGlyphs(
            *agg->cache, cut.c_str(), kerning != 0, x, y,
            [this](const agg::glyph_cache& glyph, double penX, double penY)
            { drawGlyph(glyph, penX, penY); },
            [] { AM_STD::log("no glyph..."); });
    agg->rasteriser.gamma(agg::gamma_power(1.0));
}

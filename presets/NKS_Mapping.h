// The translation from the program's own tags to the NKS taxonomy: for a
// category (a tag group and one of its tags) NKS types and modes, for a
// feature or a character NKS modes, and the types and modes every preset
// gets. The tag model fills a mapping from its NKS tables when it loads
// its database; the preset converter asks it when a preset is saved as an
// NKS file.
//
// Names given to any operation are first resolved against the tag model
// (by name, then by alternative name) and the canonical names are used
// from then on; names the tag model does not know are ignored.
//
// Thread: filled once by the thread that loads the tag model, then only
// read.
#pragma once

#include "presets/AM_TagModel.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// (category, subcategory): a tag group's name and one of its tags' names.
using NKS_CategoryPair = std::pair<std::string, std::string>;
// (type, subtype); an empty subtype stands for the type alone.
using NKS_TypePair = std::pair<std::string, std::string>;

class NKS_Mapping
{
public:
    // The map kinds of the "NKSTypes" table ("Category", "MonoCategory",
    // "PolyCategory" in the mapping file).
    static constexpr int32_t kCategory = 0;
    static constexpr int32_t kMonoCategory = 1;
    static constexpr int32_t kPolyCategory = 2;

    // The types of a category, with its mono types when the features name
    // the "Features" group's tag "Mono", else with its poly types.
    virtual std::vector<NKS_TypePair> getTypes(const NKS_CategoryPair& category,
                                               const std::vector<std::string>& features,
                                               const std::vector<std::string>& characters,
                                               const AM_Tags::Description& tags) const = 0;
    virtual std::vector<std::string> getCategoryModes(const NKS_CategoryPair& category,
                                                      const std::vector<std::string>& features,
                                                      const std::vector<std::string>& characters,
                                                      const AM_Tags::Description& tags) const = 0;
    virtual std::vector<std::string>
    getFeatureModes(const std::string& feature, const std::vector<NKS_CategoryPair>& categories,
                    const std::vector<std::string>& characters,
                    const AM_Tags::Description& tags) const = 0;
    virtual std::vector<std::string>
    getCharacterModes(const std::string& character, const std::vector<NKS_CategoryPair>& categories,
                      const std::vector<std::string>& characters,
                      const AM_Tags::Description& tags) const = 0;
    virtual std::vector<NKS_TypePair> getPredefinedTypes() const = 0;
    virtual std::vector<std::string> getPredefinedModes() const = 0;
    // Map kind 0, 1 or 2 (kCategory...); any other kind adds nothing.
    virtual void addTypeMapping(int32_t mapKind, const std::string& category,
                                const std::string& subCategory, const std::string& type,
                                const std::string& subType, const AM_Tags::Description& tags) = 0;
    // featuresGroup: the tag model's "Features" group, or null.
    virtual void addFeatureMode(const std::string& feature, const std::string& mode,
                                const AM_Tags::TagGroup* featuresGroup) = 0;
    // characterGroup: the tag model's "Character" group, or null.
    virtual void addCharacterMode(const std::string& character, const std::string& mode,
                                  const AM_Tags::TagGroup* characterGroup) = 0;
    virtual void addCategoryMode(const std::string& category, const std::string& subCategory,
                                 const std::string& mode, const AM_Tags::Description& tags) = 0;
    virtual void addPredefinedType(const std::string& type, const std::string& subType) = 0;
    virtual void addPredefinedMode(const std::string& mode) = 0;
    virtual ~NKS_Mapping() = default;
};

// The mapping the tag model builds: ordered maps with exact keys, lists in
// the order their entries were added (duplicates kept).
class NKS_DefaultMapping : public NKS_Mapping
{
public:
    std::vector<NKS_TypePair> getTypes(const NKS_CategoryPair& category,
                                       const std::vector<std::string>& features,
                                       const std::vector<std::string>& characters,
                                       const AM_Tags::Description& tags) const override;
    std::vector<std::string> getCategoryModes(const NKS_CategoryPair& category,
                                              const std::vector<std::string>& features,
                                              const std::vector<std::string>& characters,
                                              const AM_Tags::Description& tags) const override;
    std::vector<std::string> getFeatureModes(const std::string& feature,
                                             const std::vector<NKS_CategoryPair>& categories,
                                             const std::vector<std::string>& characters,
                                             const AM_Tags::Description& tags) const override;
    std::vector<std::string> getCharacterModes(const std::string& character,
                                               const std::vector<NKS_CategoryPair>& categories,
                                               const std::vector<std::string>& characters,
                                               const AM_Tags::Description& tags) const override;
    std::vector<NKS_TypePair> getPredefinedTypes() const override { return predefinedTypes; }
    std::vector<std::string> getPredefinedModes() const override { return predefinedModes; }
    void addTypeMapping(int32_t mapKind, const std::string& category,
                        const std::string& subCategory, const std::string& type,
                        const std::string& subType, const AM_Tags::Description& tags) override;
    void addFeatureMode(const std::string& feature, const std::string& mode,
                        const AM_Tags::TagGroup* featuresGroup) override;
    void addCharacterMode(const std::string& character, const std::string& mode,
                          const AM_Tags::TagGroup* characterGroup) override;
    void addCategoryMode(const std::string& category, const std::string& subCategory,
                         const std::string& mode, const AM_Tags::Description& tags) override;
    void addPredefinedType(const std::string& type, const std::string& subType) override;
    void addPredefinedMode(const std::string& mode) override;

    // Replaces name by the name of the group's tag that bears it as its
    // name, else as an alternative name; false (name unchanged) when there
    // is no group or no such tag.
    static bool resolveTag(std::string& name, const AM_Tags::TagGroup* group);
    // Replaces the category by the name of the group that bears it (name,
    // then alternative name) and the subcategory by its tag's name in that
    // group; false when either is unknown.
    static bool resolveCategory(std::string& category, std::string& subCategory,
                                const AM_Tags::Description& tags);
    // The first group named exactly name, or null.
    static const AM_Tags::TagGroup* findGroup(const AM_Tags::Description& tags,
                                              const std::string& name);

private:
    using TypeLists = std::map<NKS_CategoryPair, std::vector<NKS_TypePair>>;
    using ModeLists = std::map<std::string, std::vector<std::string>>;

    TypeLists categoryTypes;
    TypeLists monoCategoryTypes;
    TypeLists polyCategoryTypes;
    ModeLists featureModes;
    ModeLists characterModes;
    std::map<NKS_CategoryPair, std::vector<std::string>> categoryModes;
    std::vector<NKS_TypePair> predefinedTypes;
    std::vector<std::string> predefinedModes;
};

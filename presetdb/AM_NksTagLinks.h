// What the tags database needs of the NKS code: the taxonomy checks that
// validate the NKS map, and the mapping object that the tag model feeds from
// the NKS tables. Both are narrow interfaces here: the NKS code of the preset
// formats provides the real taxonomy lists and the default mapping, and is
// installed through them; until then the stand-ins below serve.
//
// Thread: the thread that opens the preset database.
#pragma once

#include "presets/AM_TagModel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace AM_Tags
{

// The NKS taxonomy checks: kind 0 instrument, 1 effect; version 0 NKS 1.0,
// 1 NKS 1.5. Names compare byte for byte; an empty mode is never known, any
// other version knows nothing.
class NksTaxonomy
{
public:
    virtual ~NksTaxonomy() = default;
    virtual bool isKnownType(const std::string& mode, int32_t kind, int32_t version) const = 0;
    virtual bool isKnownTypePair(const std::string& type, const std::string& subtype, int32_t kind,
                                 int32_t version) const = 0;
};

// The installed taxonomy, else the stand-in that knows a few rows of each
// list.
const NksTaxonomy& nksTaxonomy();
// Installs a taxonomy (null restores the stand-in); the caller keeps it alive.
void setNksTaxonomy(const NksTaxonomy* taxonomy);

// The operations through which the tag model fills an NKS mapping, in the
// order it calls them for the rows of its NKS tables.
class NksMappingFeed
{
public:
    virtual ~NksMappingFeed() = default;
    virtual void addPredefinedType(const std::string& type, const std::string& subtype) = 0;
    virtual void addPredefinedMode(const std::string& mode) = 0;
    virtual void addTypeMapping(int32_t mapKind, const std::string& category,
                                const std::string& subcategory, const std::string& type,
                                const std::string& subtype, const Description& model) = 0;
    virtual void addFeatureMode(const std::string& feature, const std::string& mode,
                                const TagGroup* features) = 0;
    virtual void addCharacterMode(const std::string& character, const std::string& mode,
                                  const TagGroup* characters) = 0;
    virtual void addCategoryMode(const std::string& category, const std::string& subcategory,
                                 const std::string& mode, const Description& model) = 0;
};

// The mapping the database keeps until the NKS default mapping takes its
// place: the rows as fed, in order.
class RecordedNksMapping : public NksMappingFeed
{
public:
    struct Row
    {
        std::string table; // the NKS table the row came from
        std::vector<std::string> values;
    };

    void addPredefinedType(const std::string& type, const std::string& subtype) override;
    void addPredefinedMode(const std::string& mode) override;
    void addTypeMapping(int32_t mapKind, const std::string& category,
                        const std::string& subcategory, const std::string& type,
                        const std::string& subtype, const Description& model) override;
    void addFeatureMode(const std::string& feature, const std::string& mode,
                        const TagGroup* features) override;
    void addCharacterMode(const std::string& character, const std::string& mode,
                          const TagGroup* characters) override;
    void addCategoryMode(const std::string& category, const std::string& subcategory,
                         const std::string& mode, const Description& model) override;

    const std::vector<Row>& rows() const { return fed; }

private:
    std::vector<Row> fed;
};

} // namespace AM_Tags

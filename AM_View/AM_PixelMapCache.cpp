// The shared pixel-map cache: a singly linked list, newest entry first.
// Entries keep the whole path and file name, so two files never share a map
// however long their names.
#include "AM_View/AM_PixelMapCache.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

namespace
{

struct Entry
{
    std::string path;
    std::string fileName;
    float screenGamma = 0.0f;
    std::unique_ptr<AM_PixelMap> map;
    uint32_t uses = 0;
    std::unique_ptr<Entry> next;
};

// The head of the list; made on first use, so it outlives every static
// graphic that might release into it.
std::unique_ptr<Entry>& head()
{
    static std::unique_ptr<Entry>* list = new std::unique_ptr<Entry>();
    return *list;
}

// Insertions in progress, for the diagnostic line only.
int g_inserting = 0;

} // namespace

namespace AM_PixelMapCache
{

AM_STD::Mutex& lock()
{
    static AM_STD::Mutex* imageLock = new AM_STD::Mutex();
    return *imageLock;
}

const AM_PixelMap* acquire(const std::string& path, const std::string& fileName, float screenGamma)
{
    for (Entry* e = head().get(); e; e = e->next.get())
        if (e->path == path && e->fileName == fileName && e->screenGamma == screenGamma)
        {
            ++e->uses;
            return e->map.get();
        }
    return nullptr;
}

const AM_PixelMap* insert(const std::string& path, const std::string& fileName, float screenGamma,
                          std::unique_ptr<AM_PixelMap> map)
{
    if (++g_inserting > 1)
        AM_STD::log("ALERT! addToPixMapCache pixMapsing > 1 %s %s", path.c_str(), fileName.c_str());
    for (Entry* e = head().get(); e; e = e->next.get())
        if (e->path == path && e->fileName == fileName && e->screenGamma == screenGamma)
        {
            AM_STD::log("ALERT! addToPixMapCache already has %s %s", path.c_str(),
                        fileName.c_str());
            break;
        }
    auto entry = std::make_unique<Entry>();
    entry->path = path;
    entry->fileName = fileName;
    entry->screenGamma = screenGamma;
    entry->map = std::move(map);
    entry->uses = 1;
    entry->next = std::move(head());
    head() = std::move(entry);
    --g_inserting;
    return head()->map.get();
}

void release(const AM_PixelMap* map)
{
    if (!map)
        return;
    for (std::unique_ptr<Entry>* link = &head(); *link; link = &(*link)->next)
        if ((*link)->map.get() == map)
        {
            if (--(*link)->uses == 0)
                *link = std::move((*link)->next);
            return;
        }
}

int entryCount()
{
    int n = 0;
    for (Entry* e = head().get(); e; e = e->next.get())
        ++n;
    return n;
}

uint32_t useCount(const std::string& path, const std::string& fileName)
{
    uint32_t uses = 0;
    for (Entry* e = head().get(); e; e = e->next.get())
        if (e->path == path && e->fileName == fileName)
            uses += e->uses;
    return uses;
}

} // namespace AM_PixelMapCache

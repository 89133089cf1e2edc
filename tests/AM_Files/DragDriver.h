// Stand-ins for drag-and-drop tests: the view manager's side of a drag
// (receivers in rectangles, hit-tested at the session's position), a
// scripted editor window whose drag loop runs a test's script, and
// recording initiators, promisers and receivers.
#pragma once

#include "AM_Files/AM_DropTarget.h"

#include <boost/filesystem/operations.hpp>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qxr_test
{

// A receiver with a fixed answer that records the calls it gets.
class RecordingReceiver : public AM_DragDrop::Receiver
{
public:
    void dragEntered(AM_DragDrop::Session&) override { calls.push_back("entered"); }
    AM_DragDrop::ReceiverResponse getDropAction(AM_DragDrop::Session& session) override
    {
        calls.push_back("action");
        AM_DragDrop::ReceiverResponse response;
        response.message = message;
        response.insert = insert;
        AM_DragDrop::Session::chooseDropEffect(response, session, wanted, moveFirst);
        return response;
    }
    void dragLeft(AM_DragDrop::Session&) override { calls.push_back("left"); }
    bool performDrop(AM_DragDrop::Session& session) override
    {
        calls.push_back("drop");
        droppedItems = session.getCore().contents.items.size();
        return accept;
    }

    std::string message = "Copy to %1";
    std::string insert = "Bank";
    uint32_t wanted = 0xFFFFFFFF;
    bool moveFirst = false;
    bool accept = true;
    size_t droppedItems = 0;
    std::vector<std::string> calls;
};

// The view manager's side, after the rules it follows in the editor: one
// session per drag, receivers found under the core's position.
class ViewManDouble : public AM_DragDrop::DropHost
{
public:
    struct Area
    {
        int32_t left, top, right, bottom;
        AM_DragDrop::Receiver* receiver;
    };

    AM_DragDrop::SessionCoreWin& getDragCore() override { return core; }
    void beginExternalDrag(AM_DragDrop::SessionCore& dragCore) override
    {
        session = std::make_unique<AM_DragDrop::Session>(dragCore);
        ++externalDrags;
    }
    // A control starts dragging its items inside the editor.
    void beginInternalDrag(AM_Clipboard::Initiator& initiator)
    {
        core.contents.items.clear();
        core.contents.allowedEffects = 0;
        core.contents.initiator = &initiator;
        core.state = AM_DragDrop::SessionCore::kEditorDrag;
        session = std::make_unique<AM_DragDrop::Session>(core);
    }
    void addDroppedFiles(const AM_Clipboard::Paths& paths,
                         AM_Clipboard::Clipboard& contents) override
    {
        AM_Clipboard::Item item;
        item.category = AM_Clipboard::kCategoryFiles;
        item.content = paths;
        item.setValue(AM_Clipboard::kDropSource, AM_Clipboard::DropSource::Outside);
        contents.items.push_back(std::move(item));
    }
    void dragFailed(const std::string& text) override { failures.push_back(text); }
    uint32_t dragOver() override
    {
        AM_DragDrop::Receiver* under = receiverAt(core.x, core.y);
        if (under != current)
        {
            core.setNotAllowed();
            if (current)
                current->dragLeft(*session);
            current = under;
            if (current)
                current->dragEntered(*session);
        }
        if (!current)
        {
            core.setNotAllowed();
            return core.response.effect;
        }
        AM_DragDrop::ReceiverResponse answer = current->getDropAction(*session);
        core.updateTarget(answer);
        core.response = std::move(answer);
        return core.response.effect;
    }
    bool dropOnReceiver() override
    {
        AM_DragDrop::Receiver* under = receiverAt(core.x, core.y);
        return under && session && under->performDrop(*session);
    }
    void endDrag() override
    {
        if (current && session)
            current->dragLeft(*session);
        current = nullptr;
        ++endedDrags;
    }
    float getOriginX() const override { return originX; }
    float getOriginY() const override { return originY; }
    float getScale() const override { return scale; }

    AM_DragDrop::Receiver* receiverAt(int32_t x, int32_t y) const
    {
        for (const Area& area : areas)
            if (x >= area.left && x < area.right && y >= area.top && y < area.bottom)
                return area.receiver;
        return nullptr;
    }

    AM_DragDrop::SessionCoreWin core;
    std::unique_ptr<AM_DragDrop::Session> session;
    std::vector<Area> areas;
    AM_DragDrop::Receiver* current = nullptr;
    float originX = 0.0f, originY = 0.0f, scale = 1.0f;
    int externalDrags = 0;
    std::vector<std::string> failures; // the texts of dragFailed
    int endedDrags = 0;
};

// The editor window: its drag loop runs the test's script, which answers
// the performed effect (or plays a drop into the editor's own target).
class ScriptedWindow : public AM_Platform::DragSourceWindow
{
public:
    void runDragLoop(AM_Platform::DragData& data, uint32_t effects) override
    {
        ++loops;
        offeredEffects = effects;
        offeredFiles = data.files;
        if (script)
            script(data);
    }
    void setWaitCursor(bool waiting) override { cursor.push_back(waiting); }

    std::function<void(AM_Platform::DragData&)> script;
    int loops = 0;
    uint32_t offeredEffects = 0;
    std::vector<std::string> offeredFiles;
    std::vector<bool> cursor;
};

// An initiator whose items are given by the test.
class ListInitiator : public AM_Clipboard::Initiator
{
public:
    void collectItems(AM_Clipboard::Clipboard& contents) override
    {
        for (const AM_Clipboard::Item& item : items)
            contents.items.push_back(item);
    }
    uint32_t allowedEffects() override { return allowed; }
    void itemsMoved(const AM_Clipboard::Paths& paths, bool droppedHere) override
    {
        moved.push_back({paths, droppedHere});
    }

    std::vector<AM_Clipboard::Item> items;
    uint32_t allowed = 55;
    std::vector<std::pair<AM_Clipboard::Paths, bool>> moved;
};

// Writes one file named after the item's "DropName" into the folder, or
// throws when told to.
class FilePromiser : public AM_Clipboard::Promiser
{
public:
    AM_Clipboard::Paths createPromisedFiles(AM_Clipboard::Item& item,
                                            const boost::filesystem::path& folder) override
    {
        ++calls;
        if (fail)
            throw std::runtime_error("the preset cannot be written");
        const boost::filesystem::path file = folder / item.getValue(AM_Clipboard::kDropName);
        std::FILE* out = std::fopen(file.c_str(), "w");
        if (out)
            std::fclose(out);
        return {file};
    }
    int calls = 0;
    bool fail = false;
};

inline AM_Clipboard::Item promisedItem(AM_Clipboard::Promiser& promiser, const char* name)
{
    AM_Clipboard::Item item;
    item.category = AM_Clipboard::kCategoryFiles;
    item.promised = true;
    item.content = &promiser;
    item.setValue(AM_Clipboard::kDropName, name);
    return item;
}

inline AM_Clipboard::Item fileItem(const AM_Clipboard::Paths& paths)
{
    AM_Clipboard::Item item;
    item.category = AM_Clipboard::kCategoryFiles;
    item.content = paths;
    return item;
}

} // namespace qxr_test

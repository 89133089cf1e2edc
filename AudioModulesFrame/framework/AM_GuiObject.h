// The base of everything the editor shows or paints with (controls, graphics,
// colours): a named tree node with a number from its view manager, script
// flags in its kind word, the InterCom hook and a list of editable
// properties.
//
// Thread: user interface.
#pragma once

#include "AudioModulesFrame/framework/AM_Object.h"
#include "AudioModulesFrame/framework/AM_View_Property.h"

#include <cstdint>
#include <string>

class AM_ViewManBase;

// Script flags of the kind word.
namespace AM_GuiFlag
{
constexpr uint32_t kEditable = 0x100000; // the skin editor may select and change it
constexpr uint32_t kLeftOut = 0x200000;  // the skin-script writer skips it
} // namespace AM_GuiFlag

class AM_GuiObject : public AM_Tree, public iView_PropertyInterface
{
public:
    static constexpr int kNameBytes = 32; // 31 characters and the zero

    // Takes its number from the view manager (0 without one). The kind word
    // is 0x100400 (a view control, editable); the name is empty.
    explicit AM_GuiObject(AM_ViewManBase* viewMan);
    ~AM_GuiObject() override = default;

    // Message 12 writes one line to the log; the rest go to AM_Object.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    const char* getName() const override { return name; }

    // Keeps at most the first 31 bytes, cut silently before a UTF-8
    // character that would not fit whole. A graphic may override these to
    // read settings out of its name.
    virtual void setName(const std::string& newName);
    virtual void setName(const char* newName);
    // A name as setName keeps it (at most its first 31 bytes, whole
    // characters; empty for null), for finding an object by the longer name
    // a script gave it.
    static std::string keptName(const char* name);
    virtual bool isScripted() const { return isSavedToScript(); }
    // Sets both flags on this object and its whole subtree, and with
    // withSiblings also on every later sibling with theirs. The kind word
    // stored in the host's registry is not updated.
    virtual void setScriptFlags(bool editable, bool leftOut, bool withSiblings);
    virtual bool isEditable() const { return (kind & AM_GuiFlag::kEditable) != 0; }
    virtual bool isSavedToScript() const { return (kind & AM_GuiFlag::kLeftOut) == 0; }
    virtual uint32_t getKind() const { return kind; }
    // An InterCom message addressed to this object by name; the base ignores
    // it.
    virtual void receiveCom(const char* subject, const char* body);
    // Logs "%s @ %X" (name, low 32 bits of the address) for this object, its
    // subtree and every later sibling with theirs, in pre-order.
    virtual void dumpTree();
    virtual AM_ViewManBase* getViewMan() const { return viewMan; }

    // No properties of its own.
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;

    // The first GUI object named exactly `wanted` (case-sensitive, the name
    // field itself) in pre-order over this node, its subtree and each later
    // sibling with its subtree; null when there is none.
    AM_GuiObject* findDescendant(const char* wanted);

    uint32_t getNumber() const { return number; }

protected:
    // For working copies that keep another object's number: no number is
    // taken from the view manager.
    AM_GuiObject(AM_ViewManBase* viewMan, uint32_t objectNumber);

private:
    static AM_GuiObject* findIn(AM_Tree* first, const char* wanted);

    char name[kNameBytes] = {};
    AM_ViewManBase* viewMan = nullptr;
    uint32_t number = 0;
};

// The argument list shared by the formatting, log and scanning engines: the
// values of one call, collected before any conversion runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

class AM_String;

namespace AM_STD
{

// Destination of a "%s" scan through a pointer, with the room it offers in
// bytes (the terminating zero included).
struct ScanText
{
    char* text;
    size_t size;
};

struct ArgList
{
    static constexpr int kMaxSlots = 100;

    enum class Kind : uint8_t
    {
        Int,
        Double,
        Ptr,
        StringPtr, // an AM_String, for "%S"
        // Destinations of the scanning engine.
        IntDest,
        FloatDest,
        CharDest,
        TextDest,
        AnyDest,
    };

    struct Slot
    {
        union
        {
            int32_t i;
            double d;
            const void* p;
        };
        size_t size; // room of a TextDest in bytes, the terminating zero included
        Kind kind;
    };

    Slot slots[kMaxSlots];
    int32_t cursor = 0;
    int32_t count = 0;

    // Each throws its C-string error when the list is exhausted. Values of
    // another kind are converted, never reinterpreted.
    int32_t getNextInt();
    double getNextDouble();
    const void* getNextPtr();
    const Slot& getNextSlot(); // throws "Error in getNextPtr"

    void pushInt(int32_t v)
    {
        Slot& s = push(Kind::Int);
        s.i = v;
    }
    void pushDouble(double v)
    {
        Slot& s = push(Kind::Double);
        s.d = v;
    }
    void pushPtr(const void* v, Kind kind = Kind::Ptr, size_t size = 0)
    {
        Slot& s = push(kind);
        s.p = v;
        s.size = size;
    }

private:
    Slot& push(Kind kind)
    {
        Slot& s = slots[count++];
        s.kind = kind;
        s.size = 0;
        return s;
    }
};

// Prints "format mismatch error" for every malformed precision of a format,
// the check the collecting walk of the engines makes.
void checkFormatPrecisions(const char* format);

namespace detail
{
// Formatting arguments: integers become 32-bit values, floating point becomes
// double, pointers stay pointers.
template <typename T>
void addFormatArg(ArgList& list, const T& value)
{
    using V = std::decay_t<T>;
    if constexpr (std::is_same_v<V, std::nullptr_t>)
        list.pushPtr(nullptr);
    else if constexpr (std::is_pointer_v<V> &&
                       std::is_same_v<std::remove_cv_t<std::remove_pointer_t<V>>, AM_String>)
        list.pushPtr(value, ArgList::Kind::StringPtr);
    else if constexpr (std::is_pointer_v<V>)
        list.pushPtr(static_cast<const void*>(value));
    else if constexpr (std::is_enum_v<V>)
        // NOLINTNEXTLINE(bugprone-branch-clone): the cases stay apart, each for its own reason
        list.pushInt(static_cast<int32_t>(value));
    else if constexpr (std::is_integral_v<V>)
        list.pushInt(static_cast<int32_t>(value));
    else if constexpr (std::is_floating_point_v<V>)
        list.pushDouble(static_cast<double>(value));
    else
        static_assert(sizeof(V) == 0, "unsupported formatting argument");
}

// Scanning destinations, tagged by what the engine may store through them:
// an int-sized integer (int, unsigned, int32_t, uint32_t) for "%d", "%u",
// "%x" and "%X"; a float for "%f"; a char* for the one character of "%c"; a
// sized text for "%s" (a char array, whose size is deduced, or a ScanText for
// a pointer); nullptr to skip a conversion. A bare char* is the "%c" kind, so
// "%s" refuses it: every text destination carries its room.
template <typename T>
void addScanArg(ArgList& list, T& value)
{
    using V = std::remove_cv_t<T>;
    if constexpr (std::is_array_v<T>)
    {
        static_assert(std::is_same_v<std::remove_extent_t<T>, char>,
                      "a text destination is a writable char array");
        list.pushPtr(value, ArgList::Kind::TextDest, std::extent_v<T>);
    }
    else if constexpr (std::is_same_v<V, std::nullptr_t>)
        list.pushPtr(nullptr, ArgList::Kind::AnyDest);
    else if constexpr (std::is_same_v<V, ScanText>)
        list.pushPtr(value.text, ArgList::Kind::TextDest, value.text ? value.size : 0);
    else if constexpr (std::is_pointer_v<V>)
    {
        using D = std::remove_pointer_t<V>;
        static_assert(!std::is_const_v<D>, "a scan destination must be writable");
        if constexpr (std::is_same_v<D, float>)
            list.pushPtr(value, ArgList::Kind::FloatDest);
        else if constexpr (std::is_same_v<D, char>)
            list.pushPtr(value, ArgList::Kind::CharDest);
        else if constexpr (std::is_integral_v<D> && !std::is_same_v<D, bool> && sizeof(D) == 4)
            list.pushPtr(value, ArgList::Kind::IntDest);
        else
            static_assert(sizeof(D) == 0, "unsupported scan destination");
    }
    else
        static_assert(sizeof(V) == 0, "a scan destination is a pointer, a char array or ScanText");
}
} // namespace detail

// Collects the values of one formatting call in call order and makes the
// precision check of the collecting walk.
template <typename... A>
void collectArgs(ArgList& list, const char* format, const A&... args)
{
    static_assert(sizeof...(A) <= ArgList::kMaxSlots, "at most 100 arguments");
    list.cursor = 0;
    list.count = 0;
    (detail::addFormatArg(list, args), ...);
    if (format)
        checkFormatPrecisions(format);
}

// Collects the destinations of one scanning call: every conversion takes one
// pointer.
template <typename... A>
void collectScanArgs(ArgList& list, const char* format, A&&... args)
{
    static_assert(sizeof...(A) <= ArgList::kMaxSlots, "at most 100 arguments");
    list.cursor = 0;
    list.count = 0;
    (detail::addScanArg(list, args), ...);
    if (format)
        checkFormatPrecisions(format);
}

} // namespace AM_STD

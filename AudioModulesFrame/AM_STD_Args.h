// The argument list shared by the formatting, log and scanning engines: the
// values of one call, collected before any conversion runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

class AM_String;

namespace AM_STD
{

// Destination of a "%s" scan with the room it offers (including the zero).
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
        size_t size; // room of a TextDest, 0 = unknown (unbounded)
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
        list.pushInt(static_cast<int32_t>(value));
    else if constexpr (std::is_integral_v<V>)
        list.pushInt(static_cast<int32_t>(value));
    else if constexpr (std::is_floating_point_v<V>)
        list.pushDouble(static_cast<double>(value));
    else
        static_assert(sizeof(V) == 0, "unsupported formatting argument");
}

// Scanning destinations. Text destinations carry their size: a char array
// knows it, a raw pointer must come as ScanText.
template <typename T>
void addScanArg(ArgList& list, T* value)
{
    using V = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<V, float>)
        list.pushPtr(value, ArgList::Kind::FloatDest);
    else if constexpr (std::is_same_v<V, char>)
        list.pushPtr(value, ArgList::Kind::CharDest);
    else if constexpr (std::is_integral_v<V> && sizeof(V) == 4)
        list.pushPtr(value, ArgList::Kind::IntDest);
    else
        static_assert(sizeof(V) == 0, "unsupported scan destination");
}
template <size_t N>
void addScanArg(ArgList& list, char (&text)[N])
{
    list.pushPtr(text, ArgList::Kind::TextDest, N);
}
inline void addScanArg(ArgList& list, ScanText text)
{
    list.pushPtr(text.text, ArgList::Kind::TextDest, text.size);
}
inline void addScanArg(ArgList& list, std::nullptr_t)
{
    list.pushPtr(nullptr, ArgList::Kind::AnyDest);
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

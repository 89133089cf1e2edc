// Keyed values of any type carried by clipboard items, drag sessions,
// archive readers and writers and a few controls.
//
// Thread: the owner's; nothing here locks.
#pragma once

#include <any>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

// The type error of a keyed value or a content holder read as another type
// (or missing): what() is "bad cast".
class AM_BadCast : public std::bad_cast
{
public:
    const char* what() const noexcept override { return "bad cast"; }
};

class AM_UserDataMixIn
{
public:
    AM_UserDataMixIn() = default;
    AM_UserDataMixIn(const AM_UserDataMixIn&) = default;
    AM_UserDataMixIn& operator=(const AM_UserDataMixIn&) = default;
    AM_UserDataMixIn(AM_UserDataMixIn&&) = default;
    AM_UserDataMixIn& operator=(AM_UserDataMixIn&&) = default;
    virtual ~AM_UserDataMixIn() = default;

    // Stores the value under the key, replacing any earlier value. Keys are
    // compared byte by byte. Text literals are stored as std::string.
    template <typename T>
    void setValue(const std::string& key, T value)
    {
        if constexpr (std::is_convertible_v<T, const char*>)
            values[key] = std::string(value);
        else
            values[key] = std::move(value);
    }
    // The text under the key. Throws AM_BadCast for a missing key or a value
    // that is not a text.
    const std::string& getValue(const std::string& key) const
    {
        return getValueAs<std::string>(key);
    }
    // The value under the key as its own type; AM_BadCast otherwise.
    template <typename T>
    const T& getValueAs(const std::string& key) const
    {
        const auto found = values.find(key);
        if (found == values.end())
            throw AM_BadCast();
        const T* value = std::any_cast<T>(&found->second);
        if (!value)
            throw AM_BadCast();
        return *value;
    }
    // The value under the key as its own type, or none when the key is
    // missing; AM_BadCast when it holds another type.
    template <typename T>
    std::optional<T> findValue(const std::string& key) const
    {
        if (!hasValue(key))
            return std::nullopt;
        return getValueAs<T>(key);
    }
    // The text under the key, or none when the key is missing or holds
    // another type. Never throws.
    std::optional<std::string> findText(const std::string& key) const
    {
        const auto found = values.find(key);
        if (found == values.end())
            return std::nullopt;
        if (const auto* text = std::any_cast<std::string>(&found->second))
            return *text;
        return std::nullopt;
    }
    bool hasValue(const std::string& key) const { return values.count(key) != 0; }
    size_t numValues() const { return values.size(); }

private:
    std::map<std::string, std::any> values;
};

// Keyed values of any type under text keys, mixed into archive readers and
// writers: a reader keeps the values of its soundset description here.
//
// Thread: one object is used by one thread at a time.
#pragma once

#include <any>
#include <map>
#include <optional>
#include <string>
#include <utility>

class AM_UserDataMixIn
{
public:
    // Inserts or replaces the value under the key.
    template <typename T>
    void setValue(const std::string& key, T value)
    {
        values[key] = std::any(std::move(value));
    }

    // The value under the key as T; none when the key is missing. Throws
    // std::bad_any_cast when the stored value has another type.
    template <typename T>
    std::optional<T> getValue(const std::string& key) const
    {
        const auto found = values.find(key);
        if (found == values.end())
            return std::nullopt;
        return std::any_cast<T>(found->second);
    }

    bool hasValue(const std::string& key) const { return values.count(key) != 0; }

    // The value under the key when it is a string; none when the key is
    // missing or holds another type. Never throws.
    std::optional<std::string> getString(const std::string& key) const
    {
        const auto found = values.find(key);
        if (found == values.end())
            return std::nullopt;
        if (const auto* text = std::any_cast<std::string>(&found->second))
            return *text;
        return std::nullopt;
    }

private:
    std::map<std::string, std::any> values;
};

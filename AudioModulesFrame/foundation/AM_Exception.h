// The base of the program's exceptions that carry a message, and the types
// derived from it by the file, JSON and archive code.
#pragma once

#include <exception>
#include <string>
#include <utility>

class AM_Exception : public std::exception
{
public:
    explicit AM_Exception(std::string message) : message(std::move(message)) {}
    ~AM_Exception() override = default;
    const char* what() const noexcept override { return message.c_str(); }

private:
    std::string message;
};

// NOLINTBEGIN(bugprone-macro-parentheses): the argument names the class declared
#define AM_DECLARE_EXCEPTION(Name)                                                                 \
    class Name : public AM_Exception                                                               \
    {                                                                                              \
    public:                                                                                        \
        using AM_Exception::AM_Exception;                                                          \
    }
// NOLINTEND(bugprone-macro-parentheses)

AM_DECLARE_EXCEPTION(FormatException);
AM_DECLARE_EXCEPTION(IndexOutOfBoundsException);
AM_DECLARE_EXCEPTION(NotStandardConformException);
AM_DECLARE_EXCEPTION(NullPointerException);
AM_DECLARE_EXCEPTION(ValueNotSetException);
AM_DECLARE_EXCEPTION(ValueTypeException);

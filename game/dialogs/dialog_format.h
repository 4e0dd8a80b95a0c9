#pragma once
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// The dialogs' texts with numbers and names in them. Their formats are
// localised texts, so the content, not the code, decides which conversions
// they hold: a format is never handed to printf as it stands. Each conversion
// is matched with the argument the caller gives at its place (the first
// conversion with the first argument, and so on) and is replaced only when it
// fits that argument:
//   %d, %i  with the flags "-+ 0" and a width: an integer;
//   %s      plain: a text;
//   %f      with the flags "-+ 0", a width and a precision (%.2f): a number.
// "%%" gives "%" and takes no argument. Every other conversion ("%n", "%x",
// "%ld", a "%s" at an integer's place, a conversion past the last argument)
// stays in the text as written and still takes its place; surplus arguments
// are ignored. Widths and precisions above 99 leave the conversion as written.
// Nothing is read beyond the arguments given. Any thread.

// One argument: an integer, a number with a fraction or a UTF-8 text.
class DialogFormatArg
{
public:
    enum class Kind { Integer, Number, Text };

    DialogFormatArg(int value) : mKind(Kind::Integer), mInteger(value) {}
    DialogFormatArg(long value) : mKind(Kind::Integer), mInteger(value) {}
    DialogFormatArg(long long value) : mKind(Kind::Integer), mInteger(value) {}
    DialogFormatArg(double value) : mKind(Kind::Number), mNumber(value) {}
    DialogFormatArg(float value) : mKind(Kind::Number), mNumber(value) {}
    DialogFormatArg(const char* text) : mKind(Kind::Text), mText(text ? text : "") {}
    DialogFormatArg(std::string_view text) : mKind(Kind::Text), mText(text) {}
    DialogFormatArg(const std::string& text) : mKind(Kind::Text), mText(text) {}

    Kind kind() const { return mKind; }
    long long integer() const { return mInteger; }
    double number() const { return mNumber; }
    const std::string& text() const { return mText; }

private:
    Kind mKind;
    long long mInteger = 0;
    double mNumber = 0.0;
    std::string mText;
};

// The UTF-8 format with its fitting conversions replaced.
std::string formatDialogText(std::string_view format, std::span<const DialogFormatArg> args);
std::string formatDialogText(std::string_view format, std::initializer_list<DialogFormatArg> args);

// The same for a UTF-16 format (a localised text); text arguments are UTF-8.
std::u16string formatDialogText(const std::u16string& format, std::span<const DialogFormatArg> args);
std::u16string formatDialogText(const std::u16string& format, std::initializer_list<DialogFormatArg> args);

// The localised text of `key` (ZK::TextManager) used as the format.
std::u16string formatLocalizedText(const std::string& key, std::initializer_list<DialogFormatArg> args);

#include "app/platform/toolkit_options.h"

#include <algorithm>
#include <span>

namespace platform {

namespace {

// How an option of the toolkit's takes its value.
enum class TakesValue {
    none, // "-reverse"
    next, // the word after it, whatever it is; an option that comes last is taken alone
    nextIfAny, // the word after it, whatever it is; an option that comes last is left as a word
    joined, // the rest of the word, after the name and "=": "-style=fusion"
};

// Written with one hyphen; the toolkit takes each with two as well.
struct ToolkitOption {
    const char* name;
    TakesValue value;
};

// The toolkit reads its options in rounds, each over the words the rounds before it left, in this
// order: the platform's, the X11 platform's, the core application's, the graphical application's
// and the widgets'. Within a round a value is taken whatever it is, an option's name included.
constexpr ToolkitOption platformOptions[] = {
    {"-platformpluginpath", TakesValue::next},
    {"-platform", TakesValue::next},
    {"-platformtheme", TakesValue::next},
    {"-qwindowgeometry", TakesValue::next},
    {"-geometry", TakesValue::next},
    {"-qwindowtitle", TakesValue::next},
    {"-title", TakesValue::next},
    {"-qwindowicon", TakesValue::next},
    {"-icon", TakesValue::next},
};
constexpr ToolkitOption x11Options[] = {
    {"-display", TakesValue::nextIfAny}, {"-name", TakesValue::nextIfAny},   {"-nograb", TakesValue::none},
    {"-dograb", TakesValue::none},       {"-visual", TakesValue::nextIfAny},
};
constexpr ToolkitOption coreOptions[] = {
    {"-qmljsdebugger", TakesValue::joined},
    {"-qmljsdebugger", TakesValue::nextIfAny},
};
constexpr ToolkitOption guiOptions[] = {
    {"-plugin", TakesValue::next},  {"-reverse", TakesValue::none},    {"-testability", TakesValue::none},
    {"-style", TakesValue::joined}, {"-style", TakesValue::nextIfAny}, {"-session", TakesValue::nextIfAny},
};
constexpr ToolkitOption widgetsOptions[] = {
    {"-stylesheet", TakesValue::joined}, {"-stylesheet", TakesValue::nextIfAny}, {"-widgetcount", TakesValue::none},
    {"-qdevel", TakesValue::none},       {"-qdebug", TakesValue::none},
};
constexpr std::span<const ToolkitOption> rounds[] = {platformOptions, x11Options, coreOptions, guiOptions,
                                                     widgetsOptions};

// Whether the toolkit takes the word for the option; the last word is not taken for one whose value
// must follow.
bool isOption(QStringView word, const ToolkitOption& option, bool last)
{
    // "--style" is "-style" to the toolkit.
    const QStringView name = word.startsWith(u"--") ? word.mid(1) : word;
    const QLatin1String optionName(option.name);
    switch (option.value) {
    case TakesValue::joined: return name.startsWith(optionName) && name.mid(optionName.size()).startsWith(u'=');
    case TakesValue::nextIfAny: return !last && name == optionName;
    case TakesValue::none:
    case TakesValue::next: break;
    }
    return name == optionName;
}

QStringList withoutRound(const QStringList& words, std::span<const ToolkitOption> options)
{
    QStringList left;
    for (qsizetype at = 0; at < words.size(); ++at) {
        const bool last = at + 1 == words.size();
        const auto taken = std::find_if(options.begin(), options.end(),
                                        [&](const ToolkitOption& option) { return isOption(words[at], option, last); });
        if (taken == options.end())
            left << words[at];
        else if (taken->value == TakesValue::next || taken->value == TakesValue::nextIfAny)
            ++at;
    }
    return left;
}

} // namespace

QStringList withoutToolkitOptions(const QStringList& arguments)
{
    QStringList left = arguments;
    for (const std::span<const ToolkitOption> options : rounds)
        left = withoutRound(left, options);
    return left;
}

} // namespace platform

#include "device_link/router_takes.h"

#include "core/text_utils.h"
#include "router_labels/router_label_lists.h"

namespace qvx {

namespace {

std::string_view TrimBlanks(std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return t;
}

std::string Over8(std::string_view label) {
    std::string out(label.substr(0, 8));
    out.resize(8, ' ');
    return out;
}

}  // namespace

std::string ExtractRouterLabel(std::string_view text) {
    const std::string_view t = TrimBlanks(text);
    const size_t close = t.find(')');
    // Position of ")" counted from 1: 3 or more means at least one character sits between the
    // opening character and it.
    if (close != std::string_view::npos && close + 1 >= 3) return Over8(TrimBlanks(t.substr(1, close - 1)));
    return Over8(t);
}

bool FitsRouterTakeNumber(long long number) {
    // Four decimal digits: a minus sign would fit the places ("-005") but names no router input or
    // output, and a device server may fold it onto a real crosspoint.
    return number >= 0 && number <= 9999;
}

std::string BuildRouterTakeText(std::string_view level_flags, int source_number, int destination_number,
                                std::string_view source_label, std::string_view destination_label) {
    if (!FitsRouterTakeNumber(source_number) || !FitsRouterTakeNumber(destination_number)) return "";
    std::string flags(level_flags.substr(0, 8));
    flags.resize(8, '0');
    return "C " + flags + PadNumber(source_number, 4) + PadNumber(destination_number, 4) +
           ExtractRouterLabel(source_label) + ExtractRouterLabel(destination_label);
}

std::string BuildRouterTakeFromLists(const RouterLabelTables& tables, int router, int source, int destination) {
    const RouterInputRecord* in = tables.Input(router, source);
    const RouterOutputRecord* out = tables.Output(router, destination);
    // A record that no list line filled (number 0) is no source or destination of the router.
    if (!in || !out || in->Number == 0 || out->Number == 0) return "";
    std::string flags = "11111111";
    for (int k = 0; k < kRouterLevels; ++k)
        if (!in->Level[k]) flags[k] = '0';
    // The labels go out one byte a character, as the device server counts the take's 34 places.
    return BuildRouterTakeText(flags, in->Number, out->Number, Utf8ToWindows1252(in->Label),
                               Utf8ToWindows1252(out->Label));
}

}  // namespace qvx

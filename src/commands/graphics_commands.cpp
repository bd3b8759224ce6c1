// The graphics commands GMOVE, GLINE, GERASE and MARK: they read their words,
// refuse bad ones with a message before anything is allocated, and change the
// graphics list (see graphics_list.h).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands/command_handlers.h"
#include "model/graphics_list.h"
#include "commands/interpreter.h"
#include "model/values.h"
#include "model/display_settings.h"

namespace {

constexpr int32_t kDone = 0;
constexpr int32_t kBadWord = 1;

// Reports `message` as "Error: MESSAGE in 'COMMAND'" and returns `result`.
int32_t Refuse(const char *message, int32_t result) {
    ReportCommandError(message);
    return result;
}

// Takes the latitude and the longitude words. Returns kDone, or kBadWord
// after reporting "Invalid latitude" or "Invalid longitude".
int32_t TakePosition(std::string &line, int32_t &latitude, int32_t &longitude) {
    latitude = ParseDegrees(NextWord(line), kLatitudeMode);
    if (latitude == NO_VALUE || std::abs(latitude) > 90000)
        return Refuse("Invalid latitude", kBadWord);
    longitude = ParseDegrees(NextWord(line), kLongitudeMode);
    if (longitude == NO_VALUE || std::abs(longitude) > 180000)
        return Refuse("Invalid longitude", kBadWord);
    return kDone;
}

// GMOVE and GLINE: a point of `kind` at the end of the draw or track list.
int32_t AddPoint(std::string &line, int32_t kind) {
    int32_t latitude, longitude;
    if (int32_t result = TakePosition(line, latitude, longitude); result != kDone) return result;
    std::string word = NextWord(line);
    PointList list = PointList::Draw;
    int32_t colour = displaySettings.DRAWCOLOR;
    if (SameWord(word, "TRACK")) {
        list = PointList::Track;
        colour = displaySettings.TRACKCOLOR;
    } else if (!word.empty() && !SameWord(word, "DRAW")) {
        return Refuse("Junk", kBadWord);
    }
    // Words after the list word are ignored.
    if (AppendPoint(list, kind, longitude, latitude, colour) != kListDone)
        return Refuse("No memory available", kListNoMemory);
    return kDone;
}

// A label offset word of X or Y: CENTER/CENTRE or an integer within 1000.
// Returns false when the word is neither.
bool TakeOffset(std::string &line, int16_t &offset) {
    std::string word = NextWord(line);
    if (SameWord(word, "CENTER") || SameWord(word, "CENTRE")) {
        offset = kLabelCentred;
        return true;
    }
    int32_t value = ParseInteger(word);
    if (value == NO_VALUE || std::abs(value) > 1000) return false;
    offset = static_cast<int16_t>(value);
    return true;
}

// MARK's keywords from `word` on, into `fields` and `label`. Returns kDone or
// kBadWord after reporting the first bad keyword or value.
int32_t TakeMarkKeywords(std::string &line, std::string word, MarkFields &fields,
                         std::string &label) {
    while (!word.empty()) {
        if (SameWord(word, "LABEL")) {
            // The rest of the line, as it stands, ends the keywords.
            if (line.size() > kMaxLabelLength) return Refuse("Text too long", kBadWord);
            label = line;
            line.clear();
        } else if (SameWord(word, "CLOCK")) {
            int32_t clock = ParseInteger(NextWord(line));
            if (clock == NO_VALUE || std::abs(clock) > 86400)
                return Refuse("Bad clock value", kBadWord);
            fields.clock = clock;
        } else if (SameWord(word, "X")) {
            if (!TakeOffset(line, fields.offsetX)) return Refuse("Bad X value", kBadWord);
        } else if (SameWord(word, "Y")) {
            if (!TakeOffset(line, fields.offsetY)) return Refuse("Bad Y value", kBadWord);
        } else if (SameWord(word, "MARKER")) {
            std::string symbol = NextWord(line);
            if (SameWord(symbol, "OFF"))
                fields.symbol = ' ';
            else if (symbol.size() == 1)
                fields.symbol = symbol[0];
            else
                return Refuse("MARKER must be one character", kBadWord);
        } else {
            char message[80];
            std::snprintf(message, sizeof message, "Bad keyword '%s'", word.c_str());
            return Refuse(message, kBadWord);
        }
        word = NextWord(line);
    }
    return kDone;
}

} // namespace

int32_t CommandGmove(std::string &line) {
    return AddPoint(line, kPointMove);
}

int32_t CommandGline(std::string &line) {
    return AddPoint(line, kPointLine);
}

int32_t CommandGerase(std::string &line) {
    std::string word = NextWord(line);
    PointList list = PointList::Draw;
    if (SameWord(word, "TRACK"))
        list = PointList::Track;
    else if (!word.empty() && !SameWord(word, "DRAW"))
        return Refuse("Junk", kBadWord);
    ErasePointList(list);
    return kDone;
}

int32_t CommandMark(std::string &line) {
    int32_t latitude, longitude;
    if (int32_t result = TakePosition(line, latitude, longitude); result != kDone) return result;
    std::string word = NextWord(line);
    if (SameWord(word, "DELETE")) {
        if (!NextWord(line).empty()) return Refuse("Junk", kBadWord);
        if (DeleteMarkAt(latitude, longitude) != kListDone)
            return Refuse("Unmatched lat/lon", kListUnmatched);
        return kDone;
    }

    MarkFields fields;
    fields.latitude = latitude;
    fields.longitude = longitude;
    fields.symbol = displaySettings.MARKER;
    fields.clock = NO_VALUE;
    std::string label;
    if (int32_t result = TakeMarkKeywords(line, word, fields, label); result != kDone)
        return result;
    fields.font = displaySettings.FONT;
    fields.colour = displaySettings.DRAWCOLOR;
    if (AppendMark(fields, label) != kListDone) return Refuse("No memory available", kListNoMemory);
    return kDone;
}

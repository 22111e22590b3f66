// Writes the bundled sample: <dir>/sample.ZELT and <dir>/Projects/LabelNames.list.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "generator_support.h"
#include "label_hash.h"
#include "string_table_writer.h"

namespace {

// Both views point at string literals, which live as long as the program.
struct SampleEntry {
    std::string_view label;
    std::string_view text;
};

// Invented texts; "Back" is stored once and shared by two entries.
constexpr SampleEntry kEntries[] = {
    {"menu.start", "Start a new journey"},
    {"menu.continue", "Reprendre la partie sauvegardée"},
    {"dialog.greeting", "Grüß dich, Reisende! Schön, dass du da bist."},
    {"dialog.farewell", "¡Hasta pronto, viajera! Que el viento te acompañe."},
    {"dialog.innkeeper", "Добро пожаловать в трактир «Серебряный ключ»."},
    {"dialog.merchant", "Хочешь купить зелье? Всего 12 монет."},
    {"quest.lantern.title", "失われたランタン"},
    {"quest.lantern.goal", "找到北塔里的灯笼。"},
    {"quest.lantern.done", "Lantern found! 🏮✨"},
    {"legend.title", "Ο θρύλος της Βελμόρας"},
    {"item.letter.body", "Dear Mira,\r\nthe bridge is open again."},
    {"item.note.blank", ""},
    {"button.back", "Back"},
    {"debug.unlisted", "This label is not in the list"},
    {"menu.back", "Back"},
    {"menu.quit", "Quit to desktop"},
};

// Every label above except debug.unlisted, in another order; the last line is never matched.
constexpr std::string_view kListLines[] = {
    "menu.start",         "menu.continue",    "menu.back",           "menu.quit",
    "button.back",        "dialog.greeting",  "dialog.farewell",     "dialog.innkeeper",
    "dialog.merchant",    "legend.title",     "quest.lantern.title", "quest.lantern.goal",
    "quest.lantern.done", "item.letter.body", "item.note.blank",     "credits.thanks",
};

// Adds the entries in array order. Both "Back" texts go to Add like the others, so storing them
// once is left to the writer, and the blank note goes in as an empty text.
std::string SampleTable() {
    StringTableWriter table;
    for (const SampleEntry& entry : kEntries) table.Add(HashLabel(entry.label), entry.text);
    return table.Bytes();
}

// Each line ends in CR LF, the last one included.
std::string SampleList() {
    std::string list;
    for (std::string_view line : kListLines) {
        list.append(line);
        list.append("\r\n");
    }
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    // Wrong usage exits with 2 and a failed write with 1, so a calling script can tell them apart.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample TOOL_DIR\n");
        return 2;
    }
    // The slash is added even if the argument already ends in one; a doubled slash in a path does
    // no harm.
    const std::string directory = std::string(argv[1]) + "/";
    ::mkdir((directory + "Projects").c_str(), 0777);
    // The result of mkdir is not looked at, because a Projects directory left by an earlier run is
    // fine. If the directory is really missing, opening the list fails here and the program
    // reports that. The table is written first, so it may already exist when the list fails.
    if (!WriteFile(directory + "sample.ZELT", SampleTable()) ||
        !WriteFile(directory + "Projects/LabelNames.list", SampleList())) {
        std::perror("make_sample");
        return 1;
    }
    return 0;
}

/*
 * Builds benchmark inputs in memory and puts them on disk. Each generator seeds its own
 * std::mt19937 with a constant, so its result depends on its arguments alone. The same names go
 * into the list's bytes and the table's hashes, which is how most entries find a label.
 */
#include "bench_data.h"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "label_hash.h"
#include "string_table_writer.h"

namespace {

const char* const kWords[] = {"Menu",  "Quest", "Item", "Dialog",   "Npc",  "Title", "Hint",
                              "Skill", "Map",   "Shop", "Tutorial", "Boss", "Loot",  "Cutscene"};
const char* const kPieces[] = {"Sword of the north ",
                               "\xD0\x9C\xD0\xB5\xD1\x87 ",
                               "\xE5\x89\xA3\xE3\x81\xAE ",
                               "\xF0\x9F\x97\xA1 ",
                               "gold ",
                               "\xD0\xBA\xD0\xBE\xD0\xBB\xD1\x8C\xD1\x86\xD0\xBE ",
                               "\xE6\x9D\xB1\xE3\x81\xAE\xE5\x9F\x8E ",
                               "Caf\xC3\xA9 "};

}  // namespace

std::vector<std::string> GenerateNames(std::size_t count) {
    std::mt19937 random(1);
    std::vector<std::string> names;
    names.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // About one name in a hundred repeats an earlier one. The test on i comes first because
        // there is nothing to copy at 0 and random() % 0 is undefined.
        if (i > 0 && random() % 100 == 0) {
            names.push_back(names[random() % i]);
            continue;
        }
        std::string name = kWords[random() % std::size(kWords)];
        name += '_';
        name += kWords[random() % std::size(kWords)];
        name += '_';
        // The index makes each newly built name unique, so duplicates come only from the branch
        // above.
        name += std::to_string(i);
        names.push_back(std::move(name));
    }
    return names;
}

std::string ListBytes(const std::vector<std::string>& names) {
    std::string bytes;
    for (const std::string& name : names) {
        bytes += name;
        bytes += "\r\n";
    }
    return bytes;
}

std::vector<std::string> GenerateTexts(std::size_t count) {
    std::mt19937 random(2);
    std::vector<std::string> texts;
    texts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string text;
        // The target is 10 to 80 bytes, but whole pieces are added until it is reached, so no
        // UTF-8 sequence is cut and a text may run over: 79 bytes plus the 19-byte first piece
        // gives 98.
        const std::size_t target = 10 + random() % 71;
        while (text.size() < target) text += kPieces[random() % std::size(kPieces)];
        texts.push_back(std::move(text));
    }
    return texts;
}

std::string GenerateTable(std::size_t entryCount, const std::vector<std::string>& names) {
    std::mt19937 random(3);
    // The + 1 keeps the pool filled for 0 or 1 entries. Ten entries get 6 texts, so entries 0 and
    // 6 share one.
    const std::vector<std::string> pool = GenerateTexts(entryCount / 2 + 1);
    StringTableWriter table;
    for (std::size_t i = 0; i < entryCount; ++i) {
        // names must not be empty, as its size is the divisor.
        const std::uint32_t hash = random() % 10 == 0 ? static_cast<std::uint32_t>(random())
                                                      : HashLabel(names[random() % names.size()]);
        // pool outlives table, so the borrowed texts stay valid until Bytes() has returned.
        table.AddBorrowed(hash, pool[i % pool.size()]);
    }
    return table.Bytes();
}

std::string MakeTempToolDirectory() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zelt-bench-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern then holds the real name.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    const std::string path = pattern + "/";
    std::filesystem::create_directory(path + "Projects");
    std::filesystem::create_directory(path + "Parsed");
    return path;
}

void RemoveTree(const std::string& path) {
    std::error_code ignored;
    // The error_code overload reports a failed removal there instead of throwing.
    std::filesystem::remove_all(path, ignored);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this check catches it too.
    if (!out) throw std::runtime_error("cannot write " + path);
}

/*
 * Checks the search that runs through a pattern's candidates and reports those whose hash is among
 * the targets. The expected results come mostly from a plain reference search over the same
 * pattern and targets, and otherwise from names whose hashes are planted as targets. A plan
 * divides the pattern into slots, and tail_slots sets how many of them fall after the split. Many
 * tests therefore repeat one search over several splits and thread counts, none of which may
 * change the result. Other tests cover the hash steps that can be undone, the limit on names per
 * hash, progress, stopping and refusal.
 */
#include "label_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "hash_inverse.h"
#include "label_hash.h"
#include "label_pattern.h"
#include "reference_labels.h"
#include "search_plan.h"

namespace {

// A parse error is recorded as a failure but does not end the test, since EXPECT only notes it.
// The message after it is evaluated only when the check fails, so the error is not dereferenced on
// success.
LabelPattern Parse(const std::string& text, const std::vector<WordList>& lists = {}) {
    ParsedLabelPattern parsed = ParseLabelPattern(text, lists);
    EXPECT_FALSE(parsed.error) << text << ": " << parsed.error->Message();
    return parsed.pattern;
}

using PlainResult = std::map<std::uint32_t, reference::PlainHits>;

// The engine's result must be the plain search's, hash by hash.
void ExpectSameAsPlain(const LabelPattern& pattern, const PlainResult& plain,
                       const LabelSearchResult& result) {
    // The candidate count must equal the pattern's own count at every split and thread number,
    // which shows that no part of the work was skipped or done twice.
    EXPECT_EQ(result.candidates, pattern.Count());
    EXPECT_FALSE(result.stopped);
    // This has to be an ASSERT: the loop below moves both sequences in step, and with more results
    // than expected it would run past the end of the map.
    ASSERT_EQ(result.hashes.size(), plain.size());
    auto expected = plain.begin();
    // The map is ordered by hash, so walking it alongside the result also demands that the engine
    // returns its hashes in ascending order, each once.
    for (const LabelHashHits& hits : result.hashes) {
        SCOPED_TRACE(PlainDigits(hits.hash));
        EXPECT_EQ(hits.hash, expected->first);
        EXPECT_EQ(hits.hits, expected->second.hits);
        EXPECT_EQ(hits.names, expected->second.names);
        EXPECT_FALSE(hits.more);
        ++expected;
    }
}

TEST(HashSteps, UndoingEachStepGivesTheStateBack) {
    using namespace label_hash_steps;
    // The fixed seed gives the same states and bytes in each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 1000; ++i) {
        const std::uint32_t state = random();
        const auto byte = static_cast<unsigned char>(random());
        // Undoing a step needs the byte that was put in. This is what lets a search start from a
        // target hash and work back through the end of a name.
        EXPECT_EQ(UndoStep(Step(state, byte), byte), state);
        EXPECT_EQ(UndoFinish(Finish(state)), state);
    }
    EXPECT_EQ(Finish(StepAll(0, "Hello")), HashLabel("Hello"));
    // The meeting point of the two directions: taking the finish and then Abc off the full hash
    // must leave the state that ui_ reaches going forward. The tail is passed in its normal
    // reading order.
    EXPECT_EQ(UndoAll(UndoFinish(HashLabel("ui_Abc")), "Abc"), StepAll(0, "ui_"));
}

TEST(SearchLabels, FindsBothNamesOfAKnownCollision) {
    const LabelPattern pattern = Parse("{TXT_QNVVBY_P|TXT_BJFV80T7|TXT_OTHER}");
    const std::vector<std::uint32_t> targets = {0xFE96AC27u};
    // The pattern is a single group of alternatives, so tail 0 and tail 1 try it on either side of
    // the split.
    for (std::size_t tail = 0; tail <= 1; ++tail) {
        SCOPED_TRACE(tail);
        LabelSearchOptions options;
        options.tail_slots = tail;
        const LabelSearchResult result = SearchLabels(pattern, targets, options);
        ASSERT_EQ(result.hashes.size(), 1u);
        EXPECT_EQ(result.hashes[0].hash, 0xFE96AC27u);
        EXPECT_EQ(result.hashes[0].hits, 2u);
        EXPECT_EQ(result.hashes[0].names,
                  (std::vector<std::string>{"TXT_BJFV80T7", "TXT_QNVVBY_P"}));
    }
}

TEST(SearchLabels, KeepsTheSmallestNamesUpToTheLimitAndTellsOfMore) {
    const LabelPattern pattern = Parse("{TXT_QNVVBY_P|TXT_BJFV80T7|TXT_OTHER}");
    const std::vector<std::uint32_t> targets = {0xFE96AC27u};
    struct Case {
        std::size_t limit;
        std::vector<std::string> names;
        bool more;
    };
    // Limit 0 means no limit. Limit 2 equals the number of names, so nothing is left out and more
    // stays false; limit 1 drops one name and sets it.
    const Case cases[] = {{0, {"TXT_BJFV80T7", "TXT_QNVVBY_P"}, false},
                          {2, {"TXT_BJFV80T7", "TXT_QNVVBY_P"}, false},
                          {1, {"TXT_BJFV80T7"}, true}};
    for (const Case& c : cases) {
        for (unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(testing::Message() << "limit " << c.limit << " threads " << threads);
            LabelSearchOptions options;
            options.max_per_hash = c.limit;
            options.threads = threads;
            const LabelSearchResult result = SearchLabels(pattern, targets, options);
            ASSERT_EQ(result.hashes.size(), 1u);
            // The limit cuts the names that are kept, not the hits that are counted.
            EXPECT_EQ(result.hashes[0].hits, 2u);
            EXPECT_EQ(result.hashes[0].names, c.names);
            EXPECT_EQ(result.hashes[0].more, c.more);
        }
    }
}

// Each pair of alternatives ends in the same hash state, so every last letter gives 128 names
// of one hash (192 spellings). They come out of FoldedLess order, from several threads: the
// limit must keep the smallest whatever the order they are found in.
TEST(SearchLabels, KeepsTheSmallestOfManyNamesPerHashOnAnyThreadAndSplit) {
    // Two, three and five times two alternatives give 2 * 3 * 32 = 192 spellings per last letter.
    // EflHpc and eflhpc differ only in case and count as one name, which leaves 2 * 2 * 32 = 128
    // names.
    const LabelPattern pattern = Parse(
        "{TXT_QNVVBY_P|TXT_BJFV80T7}{uzdxpc|EflHpc|eflhpc}{lntnnv|ikliws}{zndra|zjghm}"
        "{qspdq|iihlq}{wmgtj|wemtr}{uopuk|juljp}?l");
    // One choice from each group, so adding a letter gives a candidate of the pattern. Its hash
    // stands for all 128 names with that letter.
    const std::string name = "TXT_BJFV80T7eflhpcikliwszjghmiihlqwemtrjuljp";
    const std::vector<std::uint32_t> targets = {HashLabel(name + "a"), HashLabel(name + "q"),
                                                HashLabel(name + "z"), 0x12345678u};
    const PlainResult plain = reference::Search(pattern, targets);
    // There are four targets but three results: a target without a hit gets no entry.
    ASSERT_EQ(plain.size(), 3u);
    for (const auto& [hash, hits] : plain) {
        ASSERT_EQ(hits.names.size(), 128u) << PlainDigits(hash);
        ASSERT_EQ(hits.hits, 192u) << PlainDigits(hash);
    }
    const std::size_t slots = PlanLabelSearch(pattern, targets.size()).slots.size();
    // 127 and 128 lie on either side of the point where the last name still fits, and 0 keeps them
    // all.
    for (const std::size_t limit : {1u, 3u, 50u, 127u, 128u, 0u}) {
        // From no slot in the tail to all of them, so the empty tail and the empty prefix are both
        // tried.
        for (std::size_t tail = 0; tail <= slots; ++tail) {
            for (const unsigned threads : {1u, 6u}) {
                SCOPED_TRACE(testing::Message()
                             << "limit " << limit << " tail " << tail << " threads " << threads);
                LabelSearchOptions options;
                options.max_per_hash = limit;
                options.tail_slots = tail;
                options.threads = threads;
                const LabelSearchResult result = SearchLabels(pattern, targets, options);
                ASSERT_EQ(result.hashes.size(), plain.size());
                auto expected = plain.begin();
                for (const LabelHashHits& hits : result.hashes) {
                    const std::vector<std::string>& all = expected->second.names;
                    // The names of the plain search are already in order, so the expected names
                    // are its first ones: with limit 3 the first 3 of 128, and with limit 0 all
                    // 128.
                    const std::size_t kept = limit == 0 ? all.size() : std::min(limit, all.size());
                    EXPECT_EQ(hits.hash, expected->first);
                    // Hits count spellings, not names, and stay at 192 whatever the limit.
                    EXPECT_EQ(hits.hits, 192u);
                    EXPECT_EQ(hits.names,
                              std::vector<std::string>(all.begin(), all.begin() + kept));
                    EXPECT_EQ(hits.more, kept < all.size());
                    ++expected;
                }
            }
        }
    }
}

TEST(SearchLabels, SpellingsThatDifferOnlyInCaseAreOneName) {
    // A-Z hash as a-z, also when walked back: every spelling hits, and one is kept, the one
    // with lower case where the spellings first differ.
    const std::vector<WordList> lists = {WordList::Of("names", {"Item", "ITEM", "iTem"})};
    const struct {
        std::string pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"debug.?a?a?a?a", {"debug.item"}},
        {"{A|a}{B|b}?u", {"abC"}},
        {"NPC_{w:names}", {"NPC_iTem"}},
        {"{w}{1-2}x?u", {"iTem1xB", "iTem2xB"}},
    };
    for (const auto& c : cases) {
        const LabelPattern pattern = Parse(c.pattern, lists);
        std::vector<std::uint32_t> targets;
        // The expected names serve as targets as well. Their other spellings have the same hash,
        // so this does not favour the spelling that should be kept.
        for (const std::string& name : c.names) targets.push_back(HashLabel(name));
        for (std::size_t tail = 0; tail <= 3; ++tail) {
            for (unsigned threads : {1u, 4u}) {
                SCOPED_TRACE(testing::Message()
                             << c.pattern << " tail " << tail << " threads " << threads);
                LabelSearchOptions options;
                // With room for one name only, a spelling kept by mistake would push out the right
                // one or set more. Spellings of one name must do neither.
                options.max_per_hash = 1;
                options.tail_slots = tail;
                options.threads = threads;
                const LabelSearchResult result = SearchLabels(pattern, targets, options);
                std::vector<std::string> names;
                for (const LabelHashHits& hits : result.hashes) {
                    EXPECT_FALSE(hits.more) << hits.names.front();
                    names.insert(names.end(), hits.names.begin(), hits.names.end());
                }
                // Results arrive in the order of their hashes, while the expected names are listed
                // in name order, so they are sorted before the comparison.
                std::sort(names.begin(), names.end(), FoldedNameLess{});
                EXPECT_EQ(names, c.names);
            }
        }
    }
}

// Patterns whose plan takes each path: digit blocks split up, number ranges too large to
// write out, words of several lengths, a lone literal, the empty tail and the empty prefix.
TEST(SearchLabels, AgreesWithThePlainSearchOnEveryPathOfThePlan) {
    const std::vector<WordList> lists = {WordList::Of("names", {"Bob", "al", "ZED", "kay_"}),
                                         WordList::Of("places", {"rome", "al", "Oslo"})};
    const char* patterns[] = {"x{0-99999}",   "{d5}y",      "{w}_{d}",     "fixed",
                              "{w:places}?d", "?a{w}{1-3}", "a{0-70000}b", "{d2}{w}.{w:names}"};
    for (const char* text : patterns) {
        const LabelPattern pattern = Parse(text, lists);
        // This plan is used only for its slot count, which bounds the splits tried below. The
        // search is not handed this plan.
        const LabelSearchPlan plan = PlanLabelSearch(pattern, 1);
        const std::vector<std::string> names = reference::Candidates(pattern);
        // Planting the first candidate, one a third of the way in and the last covers both ends of
        // the enumeration. The pattern fixed has one candidate, so all three are the same hash
        // there, and a target given three times must still be reported once.
        const std::vector<std::uint32_t> targets = {0x12345678u, 0u, HashLabel(names.front()),
                                                    HashLabel(names[names.size() / 3]),
                                                    HashLabel(names.back())};
        const PlainResult plain = reference::Search(pattern, targets);
        for (std::size_t tail = 0; tail <= plan.slots.size(); ++tail) {
            SCOPED_TRACE(testing::Message() << text << " tail " << tail);
            LabelSearchOptions options;
            options.tail_slots = tail;
            options.threads = 3;
            ExpectSameAsPlain(pattern, plain, SearchLabels(pattern, targets, options));
        }
    }
}

// Random small patterns and targets, some planted from the candidates, at every split and on
// one thread and several.
TEST(SearchLabels, AgreesWithThePlainSearchOnRandomPatterns) {
    const std::vector<WordList> lists = {WordList::Of("w", {"a", "Bc", "dEf", "x_y", "Q"})};
    const char* pieces[] = {"_",        "Ab",     "?d",  "?l",   "?u",
                            "{x|Yz|0}", "{0-12}", "{w}", "{d1}", "{7-7}"};
    std::mt19937 random(2024);
    for (int round = 0; round < 40; ++round) {
        std::string text;
        // Patterns have 1 to 5 pieces, and a piece may occur more than once.
        const int length = 1 + static_cast<int>(random() % 5);
        for (int k = 0; k < length; ++k) text += pieces[random() % std::size(pieces)];
        const LabelPattern pattern = Parse(text, lists);
        // The reference search writes out the candidates, so large patterns are left out to keep
        // the test short. Three ?l give 17576 candidates and pass, while four give 456976 and are
        // skipped.
        if (pattern.Count() > 50000) continue;
        std::vector<std::uint32_t> targets;
        // Thirty random targets, most likely without a hit, are mixed with ten taken from the
        // candidates. The same candidate may be drawn twice, so repeated targets occur here too.
        for (int k = 0; k < 30; ++k) targets.push_back(random());
        const std::vector<std::string> names = reference::Candidates(pattern);
        for (int k = 0; k < 10; ++k) targets.push_back(HashLabel(names[random() % names.size()]));
        const PlainResult plain = reference::Search(pattern, targets);
        const std::size_t slots = PlanLabelSearch(pattern, targets.size()).slots.size();
        for (std::size_t tail = 0; tail <= slots; ++tail) {
            for (unsigned threads : {1u, 5u}) {
                SCOPED_TRACE(testing::Message()
                             << text << " tail " << tail << " threads " << threads);
                LabelSearchOptions options;
                options.tail_slots = tail;
                options.threads = threads;
                ExpectSameAsPlain(pattern, plain, SearchLabels(pattern, targets, options));
            }
        }
    }
}

// A table's unnamed hashes, a few of them planted from the pattern: the chosen plan on every
// core recovers each planted name, reports only true hits and counts every candidate.
TEST(SearchLabels, RecoversPlantedNamesFromAGeneratedTable) {
    const std::vector<WordList> lists = {
        WordList::Of("names", {"guard", "Smith", "elder", "child"})};
    // The pattern has 4 * 26 * 26 * 26 * 100 = 7030400 candidates. Against some 3000 targets out
    // of 2^32 hashes, about five may hit by chance, so the checks below allow names that were not
    // planted.
    const LabelPattern pattern = Parse("NPC_{w:names}_?l?l?l{d2}", lists);
    std::mt19937 random(99);
    std::vector<std::uint32_t> table;
    for (int k = 0; k < 3000; ++k) table.push_back(random());
    const std::vector<std::string> planted = {"NPC_guard_abc00", "NPC_Smith_zzz99",
                                              "NPC_elder_qrs42", "NPC_child_aaa07"};
    for (const std::string& name : planted) table.push_back(HashLabel(name));

    LabelSearchProgress progress;
    LabelSearchOptions options;
    // The search writes to this object through the pointer, so it must live until SearchLabels has
    // returned. Threads and split are left at their defaults.
    options.progress = &progress;
    const LabelSearchResult result = SearchLabels(pattern, table, options);
    EXPECT_EQ(result.candidates, pattern.Count());
    // When the search is over, the counters must agree with the result: candidates here, and the
    // sum of the hits further down.
    EXPECT_EQ(progress.candidates.load(), pattern.Count());
    std::uint64_t hits = 0;
    std::vector<std::string> found;
    for (const LabelHashHits& hash : result.hashes) {
        hits += hash.hits;
        for (const std::string& name : hash.names) {
            // Hashing each reported name again proves the hit without the reference search.
            EXPECT_EQ(HashLabel(name), hash.hash) << name;
            found.push_back(name);
        }
    }
    EXPECT_EQ(progress.hits.load(), hits);
    for (const std::string& name : planted)
        EXPECT_NE(std::find(found.begin(), found.end(), name), found.end()) << name;
}

TEST(SearchLabels, StopsWhenAskedWithTheCandidatesTriedSoFar) {
    const LabelPattern pattern = Parse("?l?l?l?l?l?l");
    const std::vector<std::uint32_t> targets = {HashLabel("aaaaaa")};
    // The flag is set before the search begins, so the test does not depend on timing.
    const std::atomic<bool> stop{true};
    LabelSearchOptions options;
    options.stop = &stop;
    const LabelSearchResult result = SearchLabels(pattern, targets, options);
    EXPECT_TRUE(result.stopped);
    // Only an upper bound is checked, out of 26^6 = 308915776 candidates, because how many are
    // tried before the flag is seen is not fixed. For the same reason nothing is said about aaaaaa
    // being found.
    EXPECT_LT(result.candidates, pattern.Count());
}

TEST(SearchLabels, WithoutTargetsEveryCandidateIsRuledOut) {
    const LabelSearchResult result = SearchLabels(Parse("?l?l"), {});
    // All 26 * 26 names count as tried even though there is nothing to compare them with.
    EXPECT_EQ(result.candidates, 676u);
    EXPECT_TRUE(result.hashes.empty());
}

TEST(SearchLabels, RefusesAPatternWhoseCountSaturates) {
    // One {d18} stands for 10^18 values, which fits in 64 bits, but two make 10^36, which does
    // not. The pattern still parses, and it is the search that must refuse it.
    EXPECT_THROW(SearchLabels(Parse("{d18}{d18}"), std::vector<std::uint32_t>{1}),
                 std::length_error);
}

}  // namespace

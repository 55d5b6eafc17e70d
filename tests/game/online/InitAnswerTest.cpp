// The init answer's streaming reader: what it keeps of long lists and deep answers, and the
// heap it takes while reading, counted on this thread by replacing the global allocator.
#include "Classes/InitAnswer.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <new>
#include <string>

namespace {

struct HeapCount {
    bool on = false;
    std::size_t live = 0;
    std::size_t peak = 0;
};
thread_local HeapCount heap;

void* allocate(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    if (heap.on) {
        heap.live += ::malloc_usable_size(p);
        heap.peak = std::max(heap.peak, heap.live);
    }
    return p;
}

void release(void* p) {
    if (!p) return;
    if (heap.on) heap.live -= std::min(heap.live, ::malloc_usable_size(p));
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}

namespace {

struct Reading {
    InitAnswer answer;
    InitAnswer::Outcome outcome;
    std::size_t peakBytes;  // the heap the reading took on top of what it was given
};

Reading readCounted(const std::string& text) {
    Reading r{{}, {}, 0};
    heap = {true, 0, 0};
    r.outcome = InitAnswer::read(text.data(), text.size(), 16, 64, r.answer);
    r.peakBytes = heap.peak;
    heap.on = false;
    return r;
}

std::string withEntries(std::size_t n) {
    std::string text = R"({"event_info":[)";
    for (std::size_t i = 0; i < n; ++i) {
        text += i ? "," : "";
        text += R"({"tbl_key":"key)" + std::to_string(i % 10) +
                R"(","img_url":"http://h/e.png","fix_date":1,"extra":[1,{"a":"b"}]})";
    }
    return text + R"(],"popup_list":[)" + text.substr(15, text.size() - 15) +
           R"(],"status_info":{"active":1}})";
}

// 64, 65, 1,000 and 100,000 entries in each list: the first 64 kept, the rest counted, what
// comes after the lists read, and the heap the reading takes the same for every length.
TEST(InitAnswerReader, LongListsAreReadUpToTheirCapsInTheSameMemory) {
    const Reading shortest = readCounted(withEntries(64));
    ASSERT_GT(shortest.peakBytes, 0u) << "the heap is counted";
    for (const std::size_t n : {64u, 65u, 1000u, 100000u}) {
        SCOPED_TRACE(n);
        const std::string text = withEntries(n);
        const Reading r = readCounted(text);
        ASSERT_EQ(r.outcome, InitAnswer::Outcome::Read);
        ASSERT_TRUE(r.answer.events && r.answer.popups && r.answer.status);
        for (const InitAnswer::List* list : {&*r.answer.events, &*r.answer.popups}) {
            EXPECT_EQ(list->listed, n);
            ASSERT_EQ(list->entries.size(), 64u);
            EXPECT_EQ(list->entries.back().readText("tbl_key"), "key3");
            EXPECT_EQ(list->entries.back().readNumber("fix_date"), 1.0);
        }
        EXPECT_EQ(r.answer.status->readInt("active"), 1);
        EXPECT_LE(r.peakBytes, shortest.peakBytes + 4096) << "for " << text.size() << " bytes";
    }
}

// Nesting past the limit ends the reading at once, in little memory however long the rest.
TEST(InitAnswerReader, DeepAnswersEndTheReading) {
    const auto nested = [](int depth) {
        return R"({"time":1,"x":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') +
               "}";
    };
    EXPECT_EQ(readCounted(nested(16)).outcome, InitAnswer::Outcome::Read);
    EXPECT_EQ(readCounted(nested(17)).outcome, InitAnswer::Outcome::TooDeep);
    const Reading deep = readCounted(std::string(8u << 20, '['));
    EXPECT_EQ(deep.outcome, InitAnswer::Outcome::TooDeep);
    EXPECT_LT(deep.peakBytes, 64u * 1024);
    EXPECT_EQ(readCounted("[1,2]").outcome, InitAnswer::Outcome::NotAnObject);
    EXPECT_EQ(readCounted(R"({"time":1} {)").outcome, InitAnswer::Outcome::NotAnObject);
}

// The first of two members of one name counts, as the game always read them.
TEST(InitAnswerReader, TheFirstOfEachNameCounts) {
    const Reading r = readCounted(
        R"({"time":1,"time":2,"status_info":null,"status_info":{"active":1},
            "more_info":{"package":"a","package":"b","icon":[1],"icon":"i.png"}})");
    ASSERT_EQ(r.outcome, InitAnswer::Outcome::Read);
    EXPECT_EQ(r.answer.top.readNumber("time"), 1.0);
    EXPECT_FALSE(r.answer.status);
    ASSERT_TRUE(r.answer.more);
    EXPECT_EQ(r.answer.more->readText("package"), "a");
    EXPECT_EQ(r.answer.more->readText("icon", "none"), "none");
    EXPECT_EQ(r.answer.more->members, 4u);
}

}  // namespace

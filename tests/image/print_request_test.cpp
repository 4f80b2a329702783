/*
 * Checks CPrintRequest and CIntPair: their defaults, Reset or Clear, and copying from a pointer
 * through the constructor and assignment. A null source pointer gives the defaults. A copied
 * request points at the same options object as the one it came from, while its header and footer
 * strings are copied apart from it.
 */
#include "image/PrintRequest.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintRequest, DefaultsAndReset) {
    CPrintRequest request;
    EXPECT_TRUE(IsRectEmpty(&request.m_area));
    EXPECT_EQ(0, request.m_firstFormat);
    EXPECT_EQ(0, request.m_lastFormat);
    EXPECT_TRUE(request.m_header.empty() && request.m_footer.empty());
    EXPECT_EQ(nullptr, request.m_options);
    EXPECT_EQ(1, request.m_copies);

    CIntPair options;
    SetRect(&request.m_area, 1, 2, 300, 400);
    request.m_firstFormat = 2;
    // The values are set away from the defaults, first above last included, so Reset has something
    // to undo.
    request.m_lastFormat = 1;
    request.m_header = "&f";
    request.m_footer = "Page &p";
    request.m_options = &options;
    request.m_copies = 3;
    request.m_collate = false;
    request.Reset();
    EXPECT_TRUE(IsRectEmpty(&request.m_area));
    EXPECT_EQ(0, request.m_firstFormat + request.m_lastFormat);
    EXPECT_TRUE(request.m_header.empty() && request.m_footer.empty());
    EXPECT_EQ(nullptr, request.m_options);
    EXPECT_EQ(1, request.m_copies);
    // Reset sets m_collate back to true.
    EXPECT_TRUE(request.m_collate);

    // The cast picks the pointer constructor, and null gives a default request.
    const CPrintRequest fromNull(static_cast<const CPrintRequest*>(nullptr));
    EXPECT_EQ(nullptr, fromNull.m_options);
    EXPECT_TRUE(IsRectEmpty(&fromNull.m_area));
}

TEST(PrintRequest, CopiesShareTheOptionsButNotTheTexts) {
    CIntPair options;
    CPrintRequest request;
    SetRect(&request.m_area, 10, 20, 30, 40);
    request.m_firstFormat = 1;
    request.m_lastFormat = 3;
    request.m_header = "&c&f";
    request.m_footer = "Page &p";
    request.m_options = &options;
    request.m_copies = 2;
    request.m_collate = false;

    CPrintRequest copy(&request);
    CPrintRequest assigned;
    assigned = &request;
    for (CPrintRequest* c : {&copy, &assigned}) {
        EXPECT_TRUE(EqualRect(&request.m_area, &c->m_area));
        EXPECT_EQ(1, c->m_firstFormat);
        EXPECT_EQ(3, c->m_lastFormat);
        EXPECT_EQ("&c&f", c->m_header);
        EXPECT_EQ("Page &p", c->m_footer);
        EXPECT_EQ(2, c->m_copies);
        EXPECT_FALSE(c->m_collate);
        // The write goes through the shared pointer, so it reaches the one options object.
        c->m_options->m_first = 1;
        // Each copy has its own header, so the original keeps "&c&f".
        c->m_header += "x";
    }
    EXPECT_EQ(1, options.m_first);
    EXPECT_EQ("&c&f", request.m_header);
    // Assigning a request to itself keeps its values, including the "x" added above.
    assigned = &assigned;
    EXPECT_EQ("&c&fx", assigned.m_header);
}

TEST(IntPair, ConstructionAndCopies) {
    CIntPair pair;
    EXPECT_EQ(0, pair.m_first);
    EXPECT_EQ(0, pair.m_second);
    pair.m_first = 1;
    pair.m_second = 0x101;
    const CIntPair copy(&pair);
    EXPECT_EQ(1, copy.m_first);
    EXPECT_EQ(0x101, copy.m_second);
    // A null source leaves both members zero.
    const CIntPair fromNull(static_cast<const CIntPair*>(nullptr));
    EXPECT_EQ(0, fromNull.m_first + fromNull.m_second);
    CIntPair other;
    other = &pair;
    EXPECT_EQ(0x101, other.m_second);
    other.Clear();
    EXPECT_EQ(0, other.m_first + other.m_second);
}

} // namespace

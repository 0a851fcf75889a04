/*
 * Checks the pure helpers of the container format, without opening a file. The number tests cover
 * the item counts derived from a data start, little-endian reads and writes, and 32-bit wrapping
 * sums. The last test covers the choice between text and image from a file name. Each test stands
 * alone and shares no state.
 */
#include <gtest/gtest.h>

#include "ResFormat.h"

namespace zarn {
namespace {

TEST(ResFormat, ItemCountTruncatesTowardZero) {
    struct Case {
        std::int32_t dataStart;
        std::int32_t items;       // rows listed (below 1: none)
        std::int32_t totalItems;  // the trace's count, which includes the end entry
    };
    // The rows match (dataStart - 10) / 4 and (dataStart - 6) / 4, so the total is not simply
    // items + 1: for 9 they give -1 / 4 = 0 and 3 / 4 = 0. At INT32_MIN the subtraction must not
    // wrap, or the count would turn positive.
    const Case cases[] = {
        {10, 0, 1},  {13, 0, 1},  {14, 1, 2},  {16, 1, 2},   {22, 3, 4},
        {9, 0, 0},   {7, 0, 0},   {6, -1, 0},  {0, -2, -1},  {-3, -3, -2},
        {INT32_MAX, 536870909, 536870910},     {INT32_MIN, -536870914, -536870913},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataStart);
        EXPECT_EQ(itemCountFor(c.dataStart), c.items);
        EXPECT_EQ(totalItemsFor(c.dataStart), c.totalItems);
    }
}

TEST(ResFormat, ReadsLittleEndianFields) {
    // The low byte comes first: 0x01 + 0x02 * 256 = 513. The second pair must stay unsigned, 65535
    // and not -1.
    const unsigned char typeCodes[][2] = {{0x01, 0x02}, {0xFF, 0xFF}};
    EXPECT_EQ(readU16(typeCodes[0]), 513);
    EXPECT_EQ(readU16(typeCodes[1]), 65535);

    struct Case {
        unsigned char bytes[4];
        std::int32_t value;
    };
    const Case cases[] = {{{0x10, 0, 0, 0}, 16},
                          {{0xFF, 0xFF, 0xFF, 0xFF}, -1},
                          {{0, 0, 0, 0x80}, INT32_MIN},
                          {{0xFF, 0xFF, 0xFF, 0x7F}, INT32_MAX}};
    for (const Case& c : cases) {
        EXPECT_EQ(readI32(c.bytes), c.value);
        std::string written;
        appendI32(written, c.value);
        // The explicit length 4 matters: a plain C string would stop at the first zero byte.
        EXPECT_EQ(written, std::string(reinterpret_cast<const char*>(c.bytes), 4));
    }
}

TEST(ResFormat, ArithmeticWrapsAroundLikeThirtyTwoBits) {
    EXPECT_EQ(wrapAdd(INT32_MAX, 1), INT32_MIN);
    // 2147483700 - 4294967296 = -2147483596.
    EXPECT_EQ(wrapAdd(2147483600, 100), -2147483596);
    EXPECT_EQ(wrapSub(INT32_MIN, 1), INT32_MAX);
    EXPECT_EQ(wrapSub(wrapAdd(2147483600, 100), 2147483600), 100);  // (S + e) - S
    EXPECT_EQ(wrapAdd(-5, 3), -2);
}

TEST(ResFormat, KindComesFromTheFileNameAlone) {
    struct Case {
        const char* name;
        ContainerKind kind;
    };
    // Letter case is ignored, both slash styles end a folder part, and a name without TEXT, even
    // an empty one, gives Image.
    const Case cases[] = {
        {"gametext.res", ContainerKind::Text},
        {"GameText.RES", ContainerKind::Text},
        {"texture.res", ContainerKind::Text},  // TEXTURE contains TEXT
        {"/home/me/mods/menutext.res", ContainerKind::Text},
        {"gamepic.res", ContainerKind::Image},
        {"/data/text/pic.res", ContainerKind::Image},  // a folder named text does not count
        {"C:\\text\\pic.res", ContainerKind::Image},
        {"E:text.res", ContainerKind::Text},
        {"t\xC9xt.res", ContainerKind::Image},  // only a-z are upper-cased
        {"", ContainerKind::Image},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kindOfFileName(c.name), c.kind);
    }
}

}  // namespace
}  // namespace zarn

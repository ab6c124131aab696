/*
 * Checks variant, a value tagged with a type code: how the code sits in its type word, who owns
 * what it holds, and how it converts to long, number, date, bool and text. Rules that cover
 * several kinds run as tables of values with their expected results. Conversions to and from text
 * depend on number and date formats that are shared by the whole process, so the tests about them
 * use a fixture that resets the formats afterwards.
 */
#include <gtest/gtest.h>

#include "platform/zoZE010/h_target.h"
#include "platform/zoZE010/variant.h"

namespace {

// An item that only counts the loss of its last reference, in an int the test owns. It does not
// delete itself, so a test can still look at it afterwards and has to delete it.
class Counted_item : public h_target {
public:
  explicit Counted_item(int* removed) : m_pRemoved(removed) {}
  void last_reference_removed() override { ++*m_pRemoved; }

private:
  int* m_pRemoved;
};

// TearDown also runs when a test has failed or returned early, so a format set in one test does
// not reach the next.
class VariantFormats : public ::testing::Test {
protected:
  void TearDown() override {
    vq_number::ResetFormats();
    vq_date::ResetFormats();
  }
};

TEST(Variant, TypeWordHoldsTheCodeInBits16To20) {
  struct Case {
    variant value;
    unsigned code;
  } cases[] = {
      {variant(), 1},
      {variant(7), 3},
      {variant::from_long(7, 19), 19},
      {variant::from_long(7, 21), 21},
      {variant(true), 9},
      {variant("x"), 13},
      {variant(1.5), 14},
      {variant::from_number(vq_number(1), 22), 22},
      {variant(vq_date(2020, 1, 1)), 15},
      {variant::long_ref(nullptr), 23},
      {variant(vq_memory("ab", 2)), 24},
      {variant(date_time_span(5)), 25},
      {variant::item(nullptr), 12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.GetTypeCode(), c.code);
    // Multiplying by 0x10000 shifts the code up 16 bits: code 13 gives 0xD0000. The mask drops the
    // rest of the word, where flags may be set.
    EXPECT_EQ(c.value.GetTypeWord() & variant::type_mask, c.code * 0x10000u);
  }
  EXPECT_FALSE(variant().HasMemory());
  // 14 is the code a double gets above, so it cannot label a long; 19 and 21 can.
  EXPECT_THROW(variant::from_long(1, 14), variant_error);
}

TEST(Variant, NullFlagResetAndThrow) {
  const variant d = variant::empty_date();
  EXPECT_EQ(d.GetTypeCode(), 15u);
  EXPECT_TRUE(d.IsFlagOn(variant::null_flag));

  variant v(5);
  // 0x10000 is code 1, the empty kind. With 1 as second argument the value reports memory although
  // it is still empty.
  v.Reset(0x10000u, 1);
  EXPECT_TRUE(v.HasMemory());
  EXPECT_EQ(v.GetTypeCode(), 1u);
  EXPECT_TRUE(v.IsEmpty());
  v.Reset(variant::type_word(variant::vt_number), 1);
  // The kind says number but none is stored: the getter gives null, and the conversion throws
  // instead of inventing a value.
  EXPECT_EQ(v.GetNumber(), nullptr);
  EXPECT_THROW((void)v.to_double(), variant_error);
  v.FreeMem();
  EXPECT_FALSE(v.HasMemory());

  try {
    variant::_Throw(50);
    FAIL();
  } catch (const variant_error& e) {
    EXPECT_EQ(e.code(), 50);
  }
}

TEST(Variant, CopyMoveAndItemReferenceCounts) {
  int removed = 0;
  auto* item = new Counted_item(&removed);
  {
    variant a = variant::item(item);
    EXPECT_EQ(item->reference_count.load(), 1);
    variant b = a;
    EXPECT_EQ(item->reference_count.load(), 2);
    // A move hands the reference over, so the count stays at 2 and b holds nothing. Assigning 3 to
    // c then releases it, which leaves 1.
    variant c = std::move(b);
    EXPECT_FALSE(b.HasMemory());
    EXPECT_EQ(item->reference_count.load(), 2);
    c = variant(3);
    EXPECT_EQ(item->reference_count.load(), 1);
    // a holds the only reference here. Releasing it before taking it again would bring the count
    // to 0 and raise removed.
    a = a;
    EXPECT_EQ(a.GetItem(), item);
    EXPECT_EQ(removed, 0);
  }
  EXPECT_EQ(removed, 1);
  delete item;

  variant s("text");
  variant t = s;
  s = variant(1);
  EXPECT_EQ(t.to_string(), vq_string("text"));
}

TEST(Variant, LongConversionByThePlatformRules) {
  alignas(4) std::int32_t word[2] = {77, 0};
  // One byte past a 4-aligned address is not a multiple of 4. Such a reference reads as 0, like a
  // null one.
  auto* misaligned = reinterpret_cast<std::int32_t*>(reinterpret_cast<char*>(word) + 1);
  variant flagged(9);
  // The flag outweighs the stored 9, so the conversion gives 0.
  flagged.SetFlag(variant::null_flag, true);
  struct Case {
    variant value;
    long expected;
  } cases[] = {
      {variant(), 0},
      {variant(-12), -12},
      {variant(true), 1},
      {variant("42abc"), 42},
      {variant(""), 0},
      {variant(-7.9), -7},
      {variant::long_ref(&word[0]), 77},
      {variant::long_ref(nullptr), 0},
      {variant::long_ref(misaligned), 0},
      {variant(date_time_span(90)), 90},
      {variant(vq_date(2020, 1, 1)), 0},
      {flagged, 0},
  };
  // Text counts up to the first character that is no digit, and fractions are cut towards zero:
  // -7.9 gives -7. The type code is printed because all rows fail on this same line.
  for (const Case& c : cases) EXPECT_EQ(c.value.to_long(), c.expected) << c.value.GetTypeCode();
}

TEST_F(VariantFormats, ConversionsRoundTripThroughText) {
  vq_number::SetNumberFormatChars('.', ',', 3, 2);
  vq_date::SetCurrentFormat("dd.mm.yyyy hh:nn", 9);

  const variant n(vq_number(-1234.25));
  EXPECT_EQ(n.to_string(), vq_string("-1234,25"));
  // Reading back uses the same process-wide separators as writing, so the comma in "-1234,25" is
  // taken as the decimal mark.
  EXPECT_EQ(variant(n.to_string()).converted_to(variant::vt_number).to_number(), vq_number(-1234.25));

  const variant d(vq_date(2021, 12, 24, 18, 30));
  EXPECT_EQ(d.to_string(), vq_string("24.12.2021 18:30"));
  EXPECT_EQ(variant(d.to_string()).to_date(), vq_date(2021, 12, 24, 18, 30));

  EXPECT_EQ(variant(123).converted_to(variant::vt_string).to_string(), vq_string("123"));
  EXPECT_EQ(variant("  77 ").converted_to(variant::vt_long).to_long(), 77);
  EXPECT_EQ(variant("2,5").converted_to(variant::vt_long).to_long(), 2);
  EXPECT_TRUE(variant("TRUE").to_bool());
  EXPECT_EQ(variant(false).to_string(), vq_string("False"));
  EXPECT_EQ(variant::empty_date().to_string().GetLength(), 0);
  EXPECT_THROW((void)variant("abc").to_number(), variant_error);
  EXPECT_THROW((void)variant("not a date").to_date(), variant_error);
  EXPECT_THROW((void)variant(vq_memory("a", 1)).to_string(), variant_error);
  // Var2String gives an empty text for a kind that to_string refuses by throwing.
  EXPECT_EQ(Var2String(variant(vq_memory("a", 1))).GetLength(), 0);
}

TEST_F(VariantFormats, FormattedTextByKind) {
  EXPECT_EQ(variant(1234).get_formatted_variant("#,##0.0"), vq_string("1,234.0"));
  EXPECT_EQ(variant(3.14159).get_formatted_variant("0.00"), vq_string("3.14"));
  EXPECT_EQ(variant(vq_date(2020, 3, 4)).get_formatted_variant("yyyy/mm/dd"), vq_string("2020/03/04"));
  // Text passes through whatever the pattern is, and an empty pattern gives a number its plain
  // text.
  EXPECT_EQ(variant("as is").get_formatted_variant("0.00"), vq_string("as is"));
  EXPECT_EQ(variant(2.5).get_formatted_variant(""), vq_string("2.5"));
}

}  // namespace

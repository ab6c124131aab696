/*
 * Checks that registered_expression_init resets an expression's head and tail fields, links it at
 * the front of the process-wide list and leaves the list's lock free.
 */
#include "common/locks/registered_expression.h"

#include <gtest/gtest.h>

#include "platform/viz_os/spin_lock.h"

TEST(RegisteredExpression, InitSetsHeadWordsAndLinksAtFront) {
  Viz_expression a, b;
  // Values unlike the expected ones show that init writes these fields itself.
  a.head_word = 9;
  a.tail_word = 0;
  a.head_pointer = &b;
  Viz_expression* old_head = registered_expressions.head;
  EXPECT_EQ(registered_expression_init(&a), &a);
  EXPECT_EQ(a.head_word, 0);
  EXPECT_EQ(a.head_pointer, nullptr);
  EXPECT_EQ(a.tail_word, -1);
  EXPECT_EQ(a.next, old_head);
  registered_expression_init(&b);
  EXPECT_EQ(registered_expressions.head, &b);
  EXPECT_EQ(b.next, &a);
  EXPECT_EQ(a.previous, &b);
  EXPECT_NE(registered_expressions.tail, nullptr);
  EXPECT_EQ(registered_expressions.lock.load(), spin_lock_free);
  registered_expressions.remove(&b);
  registered_expressions.remove(&a);
  EXPECT_EQ(registered_expressions.head, old_head);
}

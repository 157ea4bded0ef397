#include "editor/undo_stack.h"

#include <gtest/gtest.h>

namespace kadrill {
namespace {

TEST(UndoStack, KeepsTheNewestEntriesUpToTheLimit) {
  UndoStack<int> stack;
  for (int i = 1; i <= 201; ++i) stack.push(i);
  ASSERT_EQ(stack.undoEntries.size(), 200u);
  EXPECT_EQ(stack.undoEntries.front(), 2);  // the first state can no longer be reached
  EXPECT_EQ(stack.undoEntries.back(), 201);
  for (int i = 0; i < 201; ++i) stack.recordRedo(i);
  EXPECT_EQ(stack.redoEntries.size(), 200u);
  EXPECT_EQ(stack.redoEntries.front(), 1);
  stack.push(7);  // a push ends the redo chain
  EXPECT_TRUE(stack.redoEntries.empty());
  stack.clear();
  EXPECT_FALSE(stack.canUndo());
  EXPECT_EQ(stack.limit, 200);
  stack.discardLast();  // nothing to drop
  EXPECT_TRUE(stack.undoEntries.empty());
}

}  // namespace
}  // namespace kadrill

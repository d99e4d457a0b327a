/*
 * Plays a scripted user against a dialog handler. RunModal opens the handler and feeds it the
 * script's steps until the handler calls EndModal, whose stored result ends the loop. Broken
 * expectations fail the test without stopping it.
 */
#include "unit/fake_dialog_toolkit.hpp"

#include <gtest/gtest.h>

namespace corvalith::test_support {

std::function<void(DialogHandler&)> FakeDialogToolkit::Press(int id) {
  return [id](DialogHandler& handler) { handler.OnCommand(id); };
}

std::function<void(DialogHandler&)> FakeDialogToolkit::Select(int row) {
  // Holds a pointer to this toolkit, so the step must not outlive it; the handler is not told of
  // the selection.
  return [this, row](DialogHandler&) { list.Select(row); };
}

std::function<void(DialogHandler&)> FakeDialogToolkit::Choose(int32_t choice) {
  return [this, choice](DialogHandler&) { shown.choice = choice; };
}

DialogEnd FakeDialogToolkit::RunModal(DialogHandler& handler) {
  // A result left from an earlier run would skip the whole script and make EndModal report a
  // second ending.
  ended.reset();
  handler.OnOpen();
  for (auto& step : script) {
    if (ended) break;
    step(handler);
  }
  if (!ended) handler.OnCommand(dialog_ids::kCancel);
  EXPECT_TRUE(ended.has_value()) << "the close box did not end the dialog";
  return ended.value_or(DialogEnd::kCancel);
}

void FakeDialogToolkit::EndModal(DialogEnd end) {
  EXPECT_FALSE(ended.has_value()) << "the dialog was ended twice";
  ended = end;
}

void FakeDialogToolkit::DeleteRow(int position) { EXPECT_TRUE(list.Delete(position)) << "no row " << position; }

std::string FakeDialogToolkit::RowText(int position) {
  const std::string* text = list.Text(position);
  EXPECT_NE(text, nullptr) << "no row " << position;
  return text != nullptr ? *text : std::string();
}

std::optional<std::string> FakeDialogToolkit::ChooseFileToOpen(const FileOpenRequest& request) {
  fileRequests.push_back(request);
  EXPECT_FALSE(fileAnswers.empty()) << "the file-open dialog was not expected";
  // The expectation above does not return, and front() on an empty vector is undefined.
  if (fileAnswers.empty()) return std::nullopt;
  std::optional<std::string> answer = fileAnswers.front();
  fileAnswers.erase(fileAnswers.begin());
  return answer;
}

}  // namespace corvalith::test_support

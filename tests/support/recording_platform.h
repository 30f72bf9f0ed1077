#pragma once
// A platform for tests: records every message box and beep, and answers each question with
// the next answer given by `setNextAnswer` (No when none is queued).

#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace talvane::testing {

struct RecordedMessage {
    MessageKind kind;
    std::string caption;
    std::string text;
    MessageButtons buttons;
    bool operator==(const RecordedMessage&) const = default;
};

class RecordingPlatform : public Platform {
  public:
    MessageAnswer ShowMessage(MessageKind kind, const std::string& caption, const std::string& text,
                              MessageButtons buttons) override;
    void Beep() override;

    void setNextAnswer(MessageAnswer answer) { answers_.push_back(answer); }

    std::vector<RecordedMessage> messages;
    int beeps = 0;
    // Messages and beeps in the order they happened: "beep" or the message text.
    std::vector<std::string> events;

  private:
    std::deque<MessageAnswer> answers_;
};

}  // namespace talvane::testing

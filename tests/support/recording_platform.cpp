/*
 * Logs each message and beep in order. Ok-only boxes are answered Ok, and other boxes take the
 * queued answers, or No once none are left.
 */
#include "support/recording_platform.h"

namespace talvane::testing {

MessageAnswer RecordingPlatform::ShowMessage(MessageKind kind, const std::string& caption,
                                             const std::string& text, MessageButtons buttons) {
    messages.push_back({kind, caption, text, buttons});
    events.push_back(text);
    // Notices take no queued answer, so the queued answers stay for the questions.
    if (buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    if (answers_.empty())
        return MessageAnswer::No;
    MessageAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void RecordingPlatform::Beep() {
    ++beeps;
    events.push_back("beep");
}

}  // namespace talvane::testing

/*
 * Prints utterances as they come, whatever their interrupt flag, flushing each.
 */
#include "narration/voice.h"

namespace narration {

void PrintVoice::say(const Utterance& utterance) {
    std::fputs(utterance.text.c_str(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

}  // namespace narration

#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <string>

// How old a receiver's answers are, told apart from how far its clock is off
// ours. One answer cannot tell them apart: a "now" 20 s behind our clock is
// an old answer or a slow clock. A live receiver writes its answer anew every
// second or so, so the smallest difference among the latest answers is taken
// for the clock's offset, and an answer is as old as its difference beyond
// that. A receiver that stops writing thus shows answers that age, while one
// whose clock is merely off does not.
class ReceiverClock {
public:
    // Answers the offset is taken from.
    static constexpr std::size_t kAnswersKept = 10;

    // `difference`: our clock when the answer arrived minus its "now", in
    // seconds. Gives the answer's age, 0 or more. Another address starts
    // afresh.
    double AnswerAge(const std::string& address, double difference)
    {
        if (address != address_) {
            address_ = address;
            differences_.clear();
        }
        differences_.push_back(difference);
        if (differences_.size() > kAnswersKept)
            differences_.pop_front();
        return difference - *std::min_element(differences_.begin(), differences_.end());
    }

private:
    std::string address_;
    std::deque<double> differences_;
};

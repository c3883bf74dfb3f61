#pragma once
// The message texts that LoadMessageTexts fills, in loading order, with the
// capacity of each (0: unlimited). A joined entry takes a second text behind
// a carriage return.
#include <span>

namespace lx {

struct MessageTextEntry {
    int number;
    int joinedNumber; // 0: none
    int capacity;     // characters; 0: unlimited
};

std::span<const MessageTextEntry> MessageTextTable();

} // namespace lx

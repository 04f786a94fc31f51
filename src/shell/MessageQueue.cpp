#include "shell/MessageQueue.h"

#include <algorithm>
#include <iostream>

void tMessageQueue::Post(tMessageTarget* target, const tMessage& message) {
    {
        std::lock_guard<std::mutex> lock(FLock);
        FQueue.push_back({target, message});
    }
    if (Wake)
        Wake();
}

int tMessageQueue::DispatchPending() {
    std::size_t count;
    {
        std::lock_guard<std::mutex> lock(FLock);
        count = FQueue.size();
    }
    int handled = 0;
    for (; count > 0; --count) {
        tEntry entry;
        {
            std::lock_guard<std::mutex> lock(FLock);
            if (FQueue.empty())
                break;
            entry = FQueue.front();
            FQueue.pop_front();
        }
        entry.Target->HandleMessage(entry.Message);
        ++handled;
    }
    return handled;
}

void tMessageQueue::Discard(tMessageTarget* target) {
    std::lock_guard<std::mutex> lock(FLock);
    FQueue.erase(
        std::remove_if(FQueue.begin(), FQueue.end(), [&](const tEntry& e) { return e.Target == target; }),
        FQueue.end());
}

bool tMessageQueue::Empty() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FQueue.empty();
}

void tMessageQueue::HandleException(const std::exception& e) {
    if (OnException)
        OnException(e);
    else
        std::cerr << e.what() << "\n";
}

#include "ui/MessageOverlayU.h"

#include "graphics/PallixSprites32.h"

tSprite* Incoming = nullptr;
tFloatPoint IncomingPos;
tSprite* Outgoing = nullptr;
tFloatPoint OutgoingPos;
std::int32_t HoldTicks = 0;

void OverlayShow(const std::string& Name, std::int32_t Hold) {
    Outgoing = Incoming;
    OutgoingPos = IncomingPos;
    IncomingPos = {1000.0f, 300.0f};
    Incoming = FindSprite(Name);
    HoldTicks = Hold;
}

void OverlayStep() {
    // Incoming eases towards 400, the fixed point of x * 0.95 + 20; Outgoing accelerates to the left.
    IncomingPos.X = static_cast<float>(static_cast<long double>(IncomingPos.X) * 0.95L + 20.0L);
    OutgoingPos.X = static_cast<float>(static_cast<long double>(OutgoingPos.X) * 0.98L - 20.0L);
    if (HoldTicks > 0) {
        --HoldTicks;
        if (HoldTicks == 0) {
            Outgoing = Incoming;
            OutgoingPos = IncomingPos;
            Incoming = nullptr;
        }
    }
}

void OverlayDraw(float Opacity) {
    if (!(Opacity > 0.0f)) {
        return;
    }
    if (Incoming != nullptr) {
        Incoming->DrawAt(IncomingPos.X, IncomingPos.Y, Opacity);
    }
    if (Outgoing != nullptr) {
        Outgoing->DrawAt(OutgoingPos.X, OutgoingPos.Y, Opacity);
    }
}

#include "platform/StandInGame.h"

#include "shell/GlobalsU.h"
#include "shell/InputU.h"

void tStandInGame::Update(int RemainingTicks) {
    InputDevice->Tick();
    ++Progress.TickCounter;
    ++FTicks;
    FLastTickOfFrame = RemainingTicks == 0;
    switch (FState) {
    case 0:
        FadeTo(1, 0);
        break;
    case 10:
        // The blur-out steps once per frame, on the frame's last tick.
        if (RemainingTicks == 0 && --FFadeCounter <= 0) {
            FState = FFadeTarget;
            MainWindow.PointerVisible = FState == 1;
        }
        break;
    default:
        break;
    }
}

void tStandInGame::FadeTo(int TargetState, int FadeKind) {
    FFadeTarget = TargetState;
    if (FLastTarget)
        FSnapshot = *FLastTarget;
    FState = 10;
    MainWindow.PointerVisible = false;
    FFadeCounter = FadeKind == 0 ? 32 : 127;
}

void tStandInGame::DrawTitle(tBitmap32& Target) const {
    if (Background) {
        Target.Draw(0, 0, *Background);
        const int x = InputDevice->MouseX, y = InputDevice->MouseY;
        Target.FillRectS(x - 4, y - 4, x + 4, y + 4, 0xFFFFFF00u);
        return;
    }
    // Sky, ground and a sun that drifts with time; the pointer is a small square at the mouse.
    for (int y = 0; y < Target.Height(); ++y) {
        const unsigned shade = static_cast<unsigned>(60 + y * 120 / 600);
        Target.FillRectS(0, y, Target.Width(), y + 1,
                         0xFF000000u | (shade / 3) << 16 | (shade / 2) << 8 | shade);
    }
    Target.FillRectS(0, 480, 800, 600, 0xFF2E6B1Fu);
    const int sunX = 100 + (FTicks / 4) % 600;
    Target.FillRectTS(sunX, 80, sunX + 60, 140, 0xC0FFE070u);
    Target.FillRectTS(250, 220, 550, 300, 0x80000000u);
    Target.FrameRectTS({250, 220, 550, 300}, 0xFFFFFFFFu);
    if (MainWindow.PointerVisible) {
        const int x = InputDevice->MouseX, y = InputDevice->MouseY;
        Target.FillRectS(x - 4, y - 4, x + 4, y + 4, 0xFFFFFF00u);
    }
}

void tStandInGame::Draw(tBitmap32& Target) {
    if (FState == 10 && !FSnapshot.Empty()) {
        // Darken the picture taken at the start of the fade a step further each frame.
        Target.Draw(0, 0, FSnapshot);
        const unsigned alpha = static_cast<unsigned>((32 - FFadeCounter) * 255 / 32);
        Target.FillRectTS(0, 0, Target.Width(), Target.Height(), alpha << 24);
    } else if (FState == 1) {
        DrawTitle(Target);
    }
    // State 0 leaves the loading picture standing; state 9 shows the last faded frame.
    FLastTarget = &Target;
}

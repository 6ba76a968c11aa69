// Tracking and idling: where the pupils look, where the cursor was, and the
// look-around. A tick reads the cursor through the window it tracks for,
// counts the process's idle ticks, drives the blink cycle it is given, and
// says what to draw; it draws nothing itself.
#pragma once

#include <cstdint>

#include "eyes/decisions.h"
#include "platform/framework/types.h"

// The window operations a tick needs.
class ITrackedWindow {
public:
    virtual CPoint CursorOnScreen() const = 0;
    virtual CPoint ToClient(CPoint screen) const = 0;
    virtual CPoint ToScreen(CPoint client) const = 0;

protected:
    ~ITrackedWindow() = default;
};

struct CTrackingDoor {
    const ITrackedWindow& window;
    int32_t& s_nIdleTicks;  // the process's, which outlives the window
    CBlinkState& blink;
};

class CEyesTracking {
public:
    explicit CEyesTracking(CTrackingDoor door) : m_door(door) {}

    void InitLookPath();
    // The first half of a tick: read the cursor, decide, and say what to draw.
    CTickDraw Track();
    // The second half, once the window may have moved: note where the cursor is
    // on the screen, so that a move of the window reads as a movement next tick.
    void EndTick();
    // A move made after the tick's bookkeeping (a seat on a window): the next
    // tick sees a movement.
    void CountMoveAsMovement();
    // Still ticks that drew nothing and were left out: counted as if each had come.
    void ApplyQuietTicks(int32_t n);
    // The cursor on the screen as the last tick read it.
    CPoint ScreenRead() const { return m_ptScreenRead; }

    CPoint Cursor() const { return m_ptCursor; }
    CTrackState State() const;
    const LookPath& Path() const { return m_lookPath; }

private:
    void Keep(const CTrackState& next);

    CTrackingDoor m_door;
    CPoint m_ptSaved;
    int32_t m_nLookStep = 0;
    LookPath m_lookPath{};
    CPoint m_ptCursor = kStraightAhead;
    CPoint m_ptLastScreen{INT32_MIN, INT32_MIN};
    CPoint m_ptScreenRead{INT32_MIN, INT32_MIN};
};

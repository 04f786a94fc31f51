/** @file One turn of the browser's event loop inside the game's own message loop. */
#pragma once

/// In the browser the game's loop must give the page its turn: the timers that a thread runs on
/// the desktop fire here, then the browser draws the canvas and delivers input before the loop
/// goes on. Only the browser build has it.
void WebMainLoopTurn();

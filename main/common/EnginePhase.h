#pragma once

// Where a search or lookup engine is: nothing under way, or a run or lookup going on.
// Windows derive their captions, enabled states and cancel roles from it.
enum class EnginePhase { Idle, Running };

// How a run or lookup ended: it came to its end, it was stopped, or it ended early
// on a failure (a message told the user why).
enum class RunOutcome { Completed, Stopped, Failed };

#pragma once
// The main window's keys for the scene's commands: upper-case characters as the window reads
// them (F/G rudder or autopilot course, I/U main sheet, J/K bow sheet, M/N outhaul, A/D and S/W
// wind, "," autopilot, "." follow the boat, "/" joints, V force vectors, L lift/drag model,
// "*" sail segment length, X/Z boat speed, Q release).

class TSailboatTest;

// Runs the command the key names; false for a key that names none.
bool RunSceneKey(TSailboatTest& aScene, char aKey);

#pragma once

// Enumerations shared across the program.

// Command-state transitions of the main window.
enum TCtrlsEnable {
    ectrlsDefault,
    ectrlsOpened,
    ectrlsClosed,
    ectrlsSavedAs,
    ectrlsStartSaving,
    ectrlsEndSaving,
    ectrlsTablesOpened,
    ectrlsTablesClosed
};

// Roles; the role number of the program state is ordinal + 1.
enum TUserRole {
    erRoleProjectLeader,
    erRoleProjectEngineer,
    erRoleCommissioningEngineer,
    erRoleValidator,
    erRoleTester1,
    erRoleTester2,
    erRoleSuperuser,
    erRoleReadOnly,
    erRoleAdmin
};
inline constexpr int cRoleCount = 9;
inline constexpr int cRoleNumberReadOnly = 8;
inline constexpr int cRoleMaskReadOnly = 128;

// Development phases; phase 0 is never selected.
enum TKALPhase { epDummy, epRequirements, epSpecification, epValiVeri, epProof, epExpert, epUserDefined };
inline constexpr int cPhaseCount = 6;

// Access rights 0..17.
inline constexpr int cAccessRightCount = 18;

// Whether a user-level table command asks and reports (verbose) or not.
enum TVerboseModus { evVerbose, evSilent };

# The world: g0, xa and the resident message store (set HIDEOUT_RESIDENT_SOURCE).

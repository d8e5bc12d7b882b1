# The pictures: t0, t1, jj, mp and ra.

// The terminal model arrives with the terminal feature.

// The entry stays tiny; the application loads on demand so the inline timing mark comes first.
void import('./startup');

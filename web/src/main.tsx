// The entry stays tiny; the application loads on demand so the inline timing mark comes first.
// This is the main page's composition root: its services are made here, once.
void import('./startup').then(({ createPageServices, startMainPage }) => startMainPage(createPageServices()));

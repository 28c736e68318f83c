import { createClient } from './client';

/** The single client instance every route function runs on. */
export const client = createClient();

import * as Sentry from '@sentry/react';
import { Routes } from 'react-router';
import { diagnosticsConfigured } from './diagnostics';

/**
 * The main window's route list, traced by error reporting when the build configures it. Apart
 * from the rest of reporting, so that pages without routes (the quick panel) load no router.
 */
export const DiagnosticsRoutes = diagnosticsConfigured
  ? Sentry.withSentryReactRouterV7Routing(Routes)
  : Routes;

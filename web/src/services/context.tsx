import { createContext, useContext, type ReactNode } from 'react';
import type { PageServices } from './page-services';
import { pageServices } from './registry';

const PageServicesContext = createContext<PageServices | null>(null);

/** Hands the page entry's services to every component below. */
export function PageServicesProvider({
  services,
  children,
}: {
  services: PageServices;
  children: ReactNode;
}) {
  return <PageServicesContext.Provider value={services}>{children}</PageServicesContext.Provider>;
}

/** The services of the nearest provider, or the page's installed ones outside any provider. */
export function usePageServices(): PageServices {
  return useContext(PageServicesContext) ?? pageServices();
}

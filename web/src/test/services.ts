/** Fresh page services for a test, made by the same factory the page entries call. */
import { createPageServices, type PageServices, type PageServicesOptions } from '@/services/page-services';
import { installPageServices } from '@/services/registry';

/** Replaces the installed services (releasing the old ones) with a new set and returns it. */
export function freshPageServices(options: PageServicesOptions = {}): PageServices {
  return installPageServices(createPageServices(options));
}

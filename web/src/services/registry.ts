/**
 * Where page code outside React finds the services its page entry made. Each entry creates its
 * services once and installs them here before anything else runs; components reach the same
 * object through `PageServicesProvider`. Only types are imported, so any module may depend on
 * this one without an import cycle.
 */
import type { PageServices } from './page-services';

let installed: PageServices | null = null;

/** Makes `services` the page's services, releasing the ones they replace. */
export function installPageServices(services: PageServices): PageServices {
  if (installed !== null && installed !== services) installed.dispose();
  installed = services;
  return services;
}

export function installedPageServices(): PageServices | null {
  return installed;
}

export function pageServices(): PageServices {
  if (installed === null) {
    throw new Error('Page services are not installed: the page entry creates them before use');
  }
  return installed;
}

/**
 * A stand-in object that forwards every member to one service of the installed set, so a
 * module-level name such as `daemonWs` keeps working while the object behind it belongs to the
 * page's services.
 */
export function serviceAccessor<T extends object>(pick: (services: PageServices) => T): T {
  const target = () => pick(pageServices()) as Record<PropertyKey, unknown>;
  // Bound methods are kept per service, so `store.subscribe` has one identity (React's external
  // store subscription depends on it).
  const bound = new WeakMap<object, Map<PropertyKey, { of: unknown; fn: unknown }>>();
  return new Proxy({} as T, {
    get(_shadow, property) {
      const service = target();
      const value = Reflect.get(service, property, service);
      if (typeof value !== 'function') return value;
      let methods = bound.get(service);
      if (!methods) {
        methods = new Map();
        bound.set(service, methods);
      }
      const known = methods.get(property);
      if (known && known.of === value) return known.fn;
      const fn = (value as (...a: unknown[]) => unknown).bind(service);
      methods.set(property, { of: value, fn });
      return fn;
    },
    set(_shadow, property, value) {
      return Reflect.set(target(), property, value);
    },
    has(_shadow, property) {
      return Reflect.has(target(), property);
    },
  });
}

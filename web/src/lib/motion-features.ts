/**
 * The animation engine's features, for `LazyMotion`. They load after the page's first render:
 * until they arrive a motion component renders in its starting state without animating, so the
 * first paint parses none of the engine.
 */
export const loadMotionFeatures = () => import('./motion-features-max').then((module) => module.default);

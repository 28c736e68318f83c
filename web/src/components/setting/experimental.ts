/** Settings whose behaviour may still change; their rows carry the experimental badge. */
export const EXPERIMENTAL_FEATURE_KEYS: readonly string[] = ['network.lanOnly', 'network.allowOverlayAddrs'];

export function isExperimentalFeature(key: string | undefined): boolean {
  return key !== undefined && EXPERIMENTAL_FEATURE_KEYS.includes(key);
}

export const EASE_OUT = [0.16, 1, 0.3, 1] as const;
export const SPRING_LAYOUT = { type: 'spring', stiffness: 360, damping: 32, mass: 0.6 } as const;

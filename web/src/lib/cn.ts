import { clsx, type ClassValue } from 'clsx';
import { extendTailwindMerge } from 'tailwind-merge';

// Our six text-size styles form one group, so a later size replaces an earlier one.
const merge = extendTailwindMerge<'ui-text-size'>({
  extend: {
    classGroups: {
      'ui-text-size': [
        'text-ui-caption',
        'text-ui-caption-relaxed',
        'text-ui-body',
        'text-ui-body-relaxed',
        'text-ui-section',
        'text-ui-title',
      ],
    },
  },
});

export function cn(...inputs: ClassValue[]): string {
  return merge(clsx(inputs));
}

/** The tags the search controls offer: the built-ins, merged with the daemon's list when it answers. */
import { useEffect, useState } from 'react';
import { getSearchTags } from '@/api/daemon/search';
import {
  defaultSearchTagOptions,
  mergeSearchTagOptions,
  type SearchTagOption,
} from '@/components/history/composite-search-model';
import { useEncryptionSessionState } from '@/hooks/useEncryptionSessionState';
import { createLogger } from '@/lib/logger';

const log = createLogger('search-tags');

export function useSearchTags(): SearchTagOption[] {
  const { isLocked } = useEncryptionSessionState();
  const [options, setOptions] = useState<SearchTagOption[]>(defaultSearchTagOptions);
  useEffect(() => {
    let live = true;
    getSearchTags()
      .then((answer) => {
        if (live && Array.isArray(answer.data)) setOptions(mergeSearchTagOptions(answer.data));
      })
      .catch((error: unknown) => log.debug({ error: String(error) }, 'Failed to load searchable tags'));
    return () => {
      live = false;
    };
  }, [isLocked]);
  return options;
}

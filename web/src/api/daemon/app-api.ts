import { createApi, fakeBaseQuery } from '@reduxjs/toolkit/query/react';
import { getEncryptionState } from './encryption';

export interface EncryptionSessionStatus {
  initialized: boolean;
  session_ready: boolean;
}

export const appApi = createApi({
  reducerPath: 'appApi',
  baseQuery: fakeBaseQuery<{ message: string }>(),
  tagTypes: ['EncryptionStatus'],
  endpoints: (build) => ({
    getEncryptionSessionStatus: build.query<EncryptionSessionStatus, void>({
      async queryFn() {
        try {
          const state = await getEncryptionState();
          return { data: { initialized: state.initialized, session_ready: state.sessionReady } };
        } catch (error) {
          return { error: { message: error instanceof Error ? error.message : String(error) } };
        }
      },
      providesTags: ['EncryptionStatus'],
    }),
  }),
});

export const { useGetEncryptionSessionStatusQuery, useLazyGetEncryptionSessionStatusQuery } = appApi;

/** Sets the known encryption status directly, after setup, an unlock or a reset. */
export function overrideEncryptionStatus(status: EncryptionSessionStatus) {
  return appApi.util.upsertQueryData('getEncryptionSessionStatus', undefined, status);
}

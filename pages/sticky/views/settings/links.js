// Web addresses the settings panel opens, set for each release build. While one is empty the
// panel neither shows its button nor invites to it (the shipped user guide stands in).

export const FEEDBACK_FORM_URL = '';
export const WEBSITE_URL = '';
